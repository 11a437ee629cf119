#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <vector>

#include "machine/builtin_font.h"

namespace wv {
namespace {

const Glyph& GlyphOf(int code) { return BuiltInFont()[size_t(code)]; }

bool IsBlank(const Glyph& glyph) {
  for (uint8_t row : glyph)
    if (row) return false;
  return true;
}

int PixelCount(const Glyph& glyph) {
  int count = 0;
  for (uint8_t row : glyph) count += std::popcount(row);
  return count;
}

TEST(BuiltInFont, BlanksAndTheLetterA) {
  for (int code : {0, 32, 255}) EXPECT_TRUE(IsBlank(GlyphOf(code))) << code;
  EXPECT_EQ(GlyphOf('A'), (Glyph{0x0C, 0x1E, 0x33, 0x33, 0x3F, 0x33, 0x33, 0x00}));
  EXPECT_EQ(GlyphOf(0x15), (Glyph{0x1E, 0x30, 0x1C, 0x36, 0x1C, 0x06, 0x3C, 0x00}));  // §
}

// Text is read back from the screen by matching cells against the font, so every drawn code (the graphic
// characters below 32 among them) needs a shape of its own.
TEST(BuiltInFont, EveryDrawnCodeHasItsOwnShape) {
  std::set<Glyph> seen;
  for (int code = 1; code < 255; ++code) {
    if (code == ' ') continue;
    const Glyph& glyph = GlyphOf(code);
    EXPECT_FALSE(IsBlank(glyph)) << code;
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats an earlier glyph";
  }
}

// Characters are spaced by the two empty columns on the left; only the shading, box-drawing and block
// glyphs (176-223) use the whole cell.
TEST(BuiltInFont, TextGlyphsLeaveTheLeftColumnsEmpty) {
  for (int code = 33; code < 255; ++code) {
    if (code >= 176 && code <= 223) continue;
    for (uint8_t row : GlyphOf(code)) EXPECT_EQ(row & 0xC0, 0) << code;
  }
}

enum Side { kUp, kDown, kLeft, kRight };

// The pixels of a glyph along one edge of its cell, as a bit set.
uint8_t Edge(const Glyph& glyph, Side side) {
  if (side == kUp) return glyph[0];
  if (side == kDown) return glyph[7];
  uint8_t edge = 0;
  for (size_t k = 0; k < 8; ++k)
    if (glyph[k] & (side == kLeft ? 0x80 : 0x01)) edge |= uint8_t(1 << k);
  return edge;
}

struct ArmCase {
  Side side;
  int reference;  // the plain line whose ends every glyph with this arm must match
  std::vector<int> codes;
};

// The box-drawing glyphs that leave each side by a single or a double line.
const std::vector<ArmCase> kArms = {
    {kUp, 179, {179, 180, 181, 190, 192, 193, 195, 197, 198, 207, 212, 216, 217}},
    {kUp, 186, {182, 185, 186, 188, 189, 199, 200, 202, 204, 206, 208, 211, 215}},
    {kDown, 179, {179, 180, 181, 184, 191, 194, 195, 197, 198, 209, 213, 216, 218}},
    {kDown, 186, {182, 183, 185, 186, 187, 199, 201, 203, 204, 206, 210, 214, 215}},
    {kLeft, 196, {180, 182, 183, 189, 191, 193, 194, 196, 197, 208, 210, 215, 217}},
    {kLeft, 205, {181, 184, 185, 187, 188, 190, 202, 203, 205, 206, 207, 209, 216}},
    {kRight, 196, {192, 193, 194, 195, 196, 197, 199, 208, 210, 211, 214, 215, 218}},
    {kRight, 205, {198, 200, 201, 202, 203, 204, 205, 206, 207, 209, 212, 213, 216}},
};

// Lines join across cells: each arm ends exactly like the plain line of its weight, that line reaches both
// opposite edges, single and double ends differ, and a side without an arm stays empty.
TEST(BuiltInFont, BoxDrawingLinesMeetTheirNeighbours) {
  EXPECT_NE(Edge(GlyphOf(179), kUp), Edge(GlyphOf(186), kUp));
  EXPECT_NE(Edge(GlyphOf(196), kLeft), Edge(GlyphOf(205), kLeft));
  for (int line : {179, 186}) {
    EXPECT_NE(Edge(GlyphOf(line), kUp), 0) << line;
    EXPECT_EQ(Edge(GlyphOf(line), kUp), Edge(GlyphOf(line), kDown)) << line;
  }
  for (int line : {196, 205}) {
    EXPECT_NE(Edge(GlyphOf(line), kLeft), 0) << line;
    EXPECT_EQ(Edge(GlyphOf(line), kLeft), Edge(GlyphOf(line), kRight)) << line;
  }
  for (Side side : {kUp, kDown, kLeft, kRight}) {
    std::set<int> withArm;
    for (const ArmCase& arm : kArms) {
      if (arm.side != side) continue;
      for (int code : arm.codes) {
        withArm.insert(code);
        EXPECT_EQ(Edge(GlyphOf(code), side), Edge(GlyphOf(arm.reference), side))
            << "code " << code << " side " << side;
      }
    }
    for (int code = 179; code <= 218; ++code) {
      if (!withArm.count(code)) {
        EXPECT_EQ(Edge(GlyphOf(code), side), 0) << "code " << code << " side " << side;
      }
    }
  }
}

// Shaded areas show no seams between cells: each shade repeats every four pixels across and down.
TEST(BuiltInFont, ShadesDarkenAndTileWithoutSeams) {
  int previous = 0;
  for (int code : {176, 177, 178}) {
    const Glyph& shade = GlyphOf(code);
    EXPECT_GT(PixelCount(shade), previous) << code;
    previous = PixelCount(shade);
    for (size_t k = 0; k < 8; ++k) {
      EXPECT_NE(shade[k], 0) << code;
      EXPECT_EQ(shade[k], std::rotl(shade[k], 4)) << code;
      EXPECT_EQ(shade[k], shade[(k + 4) % 8]) << code;
    }
  }
  EXPECT_LT(previous, 64);
}

TEST(BuiltInFont, BlockElementsFillTheirPartOfTheCell) {
  struct Case {
    int code;
    Glyph expected;
  };
  const Case cases[] = {
      {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // full block
      {220, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},  // lower half
      {221, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},  // left half
      {222, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},  // right half
      {223, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},  // upper half
  };
  for (const Case& c : cases) EXPECT_EQ(GlyphOf(c.code), c.expected) << c.code;
}

}  // namespace
}  // namespace wv
