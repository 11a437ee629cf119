/*
 * Draws with the screen primitives and the graphics library, then checks single pixels or whole
 * bit planes against values worked out here. A plane holds 80 bytes a line, the leftmost pixel in
 * the top bit, and a pixel's colour takes one bit from each of the four planes. Where untouched
 * memory matters, Scribble fills the planes first and a copy is kept for comparison. Tests that
 * write text or draw boxes build the line offset table before they do so.
 */
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "machine/builtin_font.h"
#include "tests/editor_fixture.h"

namespace wv {
namespace {

using testing::HeadlessEditor;

// A screen with something in every plane, so a primitive that touches the
// wrong plane or pixel shows.
void Scribble(VideoAdapter& video) {
  // The factor p + 3 gives each plane a pattern of its own, and i >> 7 varies it further down the
  // screen.
  for (int p = 0; p < 4; ++p)
    for (size_t i = 0; i < video.planes[size_t(p)].size(); ++i)
      video.planes[size_t(p)][i] = uint8_t(i * (p + 3) ^ (i >> 7));
}

TEST(ScreenPrimitives, XorVLineTwiceRestoresTheScreen) {
  HeadlessEditor wv;
  VideoAdapter& video = wv.machine.video;
  Scribble(video);
  const auto before = video.planes;
  // The ends are given bottom first here and top first in the second call; both must cover the
  // same lines, or the second would not undo the first.
  XorVLine(video, 317, 208, 16, 0x0E);
  EXPECT_NE(video.planes, before);
  // Only column 317, lines 16..208, planes 1-3 changed.
  for (int y = 0; y < 350; ++y)
    for (int x : {316, 317, 318}) {
      // The colour before the line, put together from the saved planes. Column 317 is in byte 39
      // of its line, at bit 7 - 5 = 2.
      const uint8_t was = [&] {
        uint8_t c = 0;
        for (int p = 0; p < 4; ++p)
          c |= ((before[size_t(p)][size_t(y * 80 + x / 8)] >> (7 - x % 8)) & 1) << p;
        return c;
      }();
      const bool toggled = x == 317 && y >= 16 && y <= 208;
      ASSERT_EQ(video.PixelColour(x, y), toggled ? uint8_t(was ^ 0x0E) : was) << x << "," << y;
    }
  XorVLine(video, 317, 16, 208, 0x0E);
  EXPECT_EQ(video.planes, before);
}

// The larger column is exclusive, so 6 and 18 set 6 to 17, but equal columns still set one. Lines
// are inclusive at both ends: 20 to 30 are filled, and the loop looks at one line more on either
// side.
TEST(ScreenPrimitives, FillPlane0CoversItsColumnsOnlyAndLeavesOtherPlanes) {
  struct Case {
    int16_t x1, x2;
    int first, last;  // columns expected set, inclusive
  } cases[] = {
      {5, 5, 5, 5},      // x1 = x2 writes one column
      {0, 640, 0, 639},  // the full width
      {13, 3, 3, 12},    // corners in either order
      {6, 18, 6, 17},    // partial bytes at both ends
      {8, 16, 8, 15},    // exactly one whole byte
  };
  for (const Case& c : cases) {
    HeadlessEditor wv;
    VideoAdapter& video = wv.machine.video;
    Scribble(video);
    const auto before = video.planes;
    FillPlane0(video, c.x1, 20, c.x2, 30, 0xFF);
    for (int y = 19; y <= 31; ++y)
      for (int x = 0; x < 640; ++x) {
        const bool set = x >= c.first && x <= c.last && y >= 20 && y <= 30;
        const size_t byte = size_t(y * 80 + x / 8);
        const uint8_t bit = uint8_t(0x80 >> (x % 8));
        // Outside the rectangle a bit keeps its old value, even when it shares a byte with filled
        // columns.
        const bool expected = set || (before[0][byte] & bit);
        ASSERT_EQ(bool(video.planes[0][byte] & bit), expected)
            << c.x1 << ".." << c.x2 << " at " << x << "," << y;
      }
    for (int p = 1; p < 4; ++p) EXPECT_EQ(video.planes[size_t(p)], before[size_t(p)]);
    FillPlane0(video, c.x1, 20, c.x2, 30, 0x00);
    for (int x = c.first; x <= c.last; ++x)
      EXPECT_FALSE(video.planes[0][size_t(25 * 80 + x / 8)] & (0x80 >> (x % 8)));
  }
}

TEST(ScreenPrimitives, TextWrapsAtColumn79AndNeverWritesPlane3) {
  HeadlessEditor wv;
  BuildLineOffsetTable(wv.ed.screen);
  VideoAdapter& video = wv.machine.video;
  Scribble(video);
  const auto plane3 = video.planes[3];
  // The last column of row 4: the first letter fills it and moves the cursor to the start of row
  // 5, where the second one goes.
  wv.ed.screen.cursor = {79, 4};
  PutChar(wv.ed.ui, 'A', TextNormal);
  EXPECT_EQ(wv.ed.screen.cursor.column, 0);
  EXPECT_EQ(wv.ed.screen.cursor.row, 5);
  PutString(wv.ed.ui, "A", TextInverse);
  EXPECT_EQ(video.planes[3], plane3);
  const Glyph& a = BuiltInFont()['A'];
  for (int k = 0; k < 8; ++k) {
    for (int p = 0; p < 3; ++p) {
      EXPECT_EQ(video.planes[size_t(p)][size_t((32 + k) * 80 + 79)], uint8_t(~a[size_t(k)]))
          << "normal, plane " << p;
      EXPECT_EQ(video.planes[size_t(p)][size_t((40 + k) * 80)], a[size_t(k)]) << "inverse, plane " << p;
    }
  }
}

// PutString gives up after 1000 characters, which from the top left corner ends at row 12, column
// 40. PutStringN stops at its count or at the string's end, whichever comes first: 50 with three
// letters moves the cursor by 3, and 2 moves it by 2.
TEST(ScreenPrimitives, PutStringStopsAtItsLimits) {
  HeadlessEditor wv;
  BuildLineOffsetTable(wv.ed.screen);
  std::string long_(1200, 'A');
  wv.ed.screen.cursor = {0, 0};
  PutString(wv.ed.ui, long_.c_str(), TextNormal);
  EXPECT_EQ(wv.ed.screen.cursor.row * 80 + wv.ed.screen.cursor.column, 1000);
  wv.ed.screen.cursor = {0, 20};
  PutStringN(wv.ed.ui, 50, "AAA", TextNormal);
  EXPECT_EQ(wv.ed.screen.cursor.column, 3);
  PutStringN(wv.ed.ui, 2, "AAA", TextNormal);
  EXPECT_EQ(wv.ed.screen.cursor.column, 5);
}

TEST(ScreenPrimitives, BlanksPaintGreyOrBlackCells) {
  HeadlessEditor wv;
  BuildLineOffsetTable(wv.ed.screen);
  VideoAdapter& video = wv.machine.video;
  wv.machine.graphics.SetColor(kLightGrey);
  // Covers text rows 0 and 1, so the black of the inverse blanks must come from painting them, not
  // from an empty screen.
  wv.machine.graphics.FilledRectangle(0, 0, 639, 15);
  PutStringAt(wv.ed.ui, 2, 0, "   ", TextNormal);
  PutStringAt(wv.ed.ui, 2, 1, "   ", TextInverse);
  for (int x = 16; x < 40; ++x) {
    EXPECT_EQ(video.PixelColour(x, 3), kLightGrey);
    EXPECT_EQ(video.PixelColour(x, 11), kBlack);
  }
}

TEST(ScreenPrimitives, DrawBoxFramesLieOutsideTheCells) {
  HeadlessEditor wv;
  BuildLineOffsetTable(wv.ed.screen);
  DrawBox(wv.ed.ui, 2, 36, 7, 40, true);
  // Fill, then white left/top and dark grey right/bottom edges, 2 pixels thick.
  EXPECT_EQ(wv.Pixel(16, 288), kLightGrey);
  EXPECT_EQ(wv.Pixel(15, 287), kLightGrey);
  EXPECT_EQ(wv.Pixel(14, 300), kWhite);
  EXPECT_EQ(wv.Pixel(13, 300), kWhite);
  EXPECT_EQ(wv.Pixel(30, 285), kWhite);
  EXPECT_EQ(wv.Pixel(65, 300), kDarkGrey);
  EXPECT_EQ(wv.Pixel(66, 300), kDarkGrey);
  EXPECT_EQ(wv.Pixel(30, 330), kDarkGrey);
  EXPECT_EQ(wv.Pixel(12, 300), kBlack);
  // With false the box is filled black and its edges change places, dark on the left and white on
  // the right. Its cells span pixels 192 to 447.
  DrawBox(wv.ed.ui, 24, 8, 55, 15, false);
  EXPECT_EQ(wv.Pixel(200, 80), kBlack);
  EXPECT_EQ(wv.Pixel(190, 80), kDarkGrey);
  EXPECT_EQ(wv.Pixel(450, 80), kWhite);
}

TEST(VideoAdapter, MonochromeModeShowsDistinctGreysForTheColoursInUse) {
  VideoAdapter video;
  video.SetMode(kMonochromeMode);
  EXPECT_EQ(video.VisibleHeight(), 480);
  const uint8_t used[] = {kBlack, kBlue, kGreen, 3, kRed, 5, kLightGrey, kDarkGrey, kWhite, 13, 12};
  std::set<int> greys;
  for (const uint8_t c : used) {
    const Rgb rgb = video.DisplayColour(c);
    EXPECT_EQ(rgb.r, rgb.g);
    EXPECT_EQ(rgb.g, rgb.b);
    greys.insert(rgb.r);
  }
  // The set drops repeated values, so two colours sharing a grey would make it smaller than the
  // list.
  EXPECT_EQ(greys.size(), std::size(used));
}

// The picture shows each pixel in its display colour, in both modes; a band
// of rows renders those rows alone, in their place.
TEST(VideoAdapter, RenderedRowsShowEachPixelsColourInItsPlace) {
  for (const int16_t mode : {kEgaMode, kMonochromeMode}) {
    VideoAdapter video;
    video.SetMode(mode);
    Scribble(video);
    const int height = video.VisibleHeight();
    // A rendered pixel has nothing above its low 24 bits, so this value cannot be mistaken for
    // one.
    constexpr uint32_t kUntouched = 0x12345678;
    std::vector<uint32_t> picture(size_t(kScreenWidth * height), kUntouched);
    const int first = 17, end = 203;
    // The pointer is to the picture's first row, not the band's, and the end row is exclusive:
    // rows 17 to 202 are written.
    video.RenderRgbRows(picture.data(), first, end);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        const Rgb c = video.DisplayColour(video.PixelColour(x, y));
        const uint32_t rgb = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
        ASSERT_EQ(picture[size_t(y * kScreenWidth + x)], y >= first && y < end ? rgb : kUntouched)
            << "mode " << mode << " at " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace wv

namespace wv {
namespace {

// Unlike FillPlane0, both corners belong to the rectangle, in whichever order they come. The cases
// include a single pixel, one whole byte, two pixels on either side of a byte boundary, and a
// rectangle beyond the right edge, which must be clipped at column 639 and not run on into the
// next line.
TEST(GraphicsLibrary, FilledRectangleCoversExactlyItsCornersInclusive) {
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {{3, 5, 3, 5},  {0, 0, 639, 349}, {13, 2, 6, 9},
               {8, 1, 15, 1}, {7, 0, 8, 0},     {630, 470, 700, 500}};
  for (const Case& c : cases) {
    VideoAdapter video;
    video.SetMode(kEgaMode);
    GraphicsLibrary graphics(video);
    graphics.SetColor(kWhite);
    // A white ground makes both a missed pixel and a blue one too many visible.
    graphics.FilledRectangle(0, 0, 639, 479);
    graphics.SetColor(kBlue);
    graphics.FilledRectangle(c.x1, c.y1, c.x2, c.y2);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const bool inside = x >= std::min(c.x1, c.x2) && x <= std::max(c.x1, c.x2) &&
                            y >= std::min(c.y1, c.y2) && y <= std::max(c.y1, c.y2);
        ASSERT_EQ(video.PixelColour(x, y), inside ? kBlue : kWhite) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace wv
