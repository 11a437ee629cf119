/*
 * Writes text and pixel runs straight into the four planes, where a byte holds eight pixels with
 * the leftmost in its top bit; boxes go through the graphics library instead. Text ends in
 * DrawGlyph, which needs BuildLineOffsetTable to have run. PutChar, and the functions built on it,
 * move the shared cursor. Coordinates are not clipped here, so callers must keep them on the
 * screen.
 */
#include "ui/screen.h"

#include <algorithm>

#include "machine/builtin_font.h"
#include "ui/ui.h"

namespace wv {

// Until this runs the table is all zeros and each glyph would land at the top of the screen. The
// last entry, 349 x 80 = 27920, fits 16 bits. A glyph's top line must be below 350.
void BuildLineOffsetTable(ScreenState& screen) {
  for (size_t y = 0; y < screen.LineOffsetTable.size(); ++y) screen.LineOffsetTable[y] = uint16_t(y * 80);
}

// The same call made twice leaves the planes as they were, so a run can be removed without saving
// what lay under it. SetVLine has no such inverse.
void XorVLine(VideoAdapter& video, int16_t x, int16_t y1, int16_t y2, uint8_t planeMask) {
  const uint8_t bit = uint8_t(0x80 >> (x & 7));
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
    for (int p = 0; p < 4; ++p)
      if (planeMask & (1 << p)) video.planes[p][y * kBytesPerLine + x / 8] ^= bit;
}

void SetVLine(VideoAdapter& video, int16_t x, int16_t y1, int16_t y2, uint8_t planeMask) {
  const uint8_t bit = uint8_t(0x80 >> (x & 7));
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
    for (int p = 0; p < 4; ++p)
      if (planeMask & (1 << p)) video.planes[p][y * kBytesPerLine + x / 8] |= bit;
}

namespace {

// Plane 0 over columns min(x1,x2) up to max(x1,x2) (at least one) on lines
// min(y1,y2)..max(y1,y2), each byte's bits from bits(line, byte index).
template <class Bits>
void WritePlane0(VideoAdapter& video, int16_t x1, int16_t y1, int16_t x2, int16_t y2, Bits bits) {
  const int left = std::min(x1, x2);
  // Equal x1 and x2 still give one column, because the exclusive right end is at least left + 1.
  const int right = std::max({int(x1), int(x2), left + 1});  // exclusive
  auto& plane = video.planes[0];
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
    uint8_t* line = &plane[y * kBytesPerLine];
    const auto put = [&](int x) {
      const uint8_t bit = uint8_t(0x80 >> (x & 7));
      // Clears the pixel before setting it, so zero bits in the source erase, while the byte's
      // other seven pixels stay.
      line[x / 8] = uint8_t((line[x / 8] & ~bit) | (bits(y, x / 8) & bit));
    };
    // Single pixels up to a byte boundary, then whole bytes, then the remainder: for columns 3 up
    // to 21, pixels 3 to 7, byte 1, pixels 16 to 20.
    int x = left;
    for (; x < right && x % 8; ++x) put(x);
    for (; x + 8 <= right; x += 8) line[x / 8] = bits(y, x / 8);
    for (; x < right; ++x) put(x);
  }
}

void DrawGlyph(Ui& ui, int column, int line, uint8_t code, uint16_t colour) {
  const Glyph& glyph = BuiltInFont()[code];
  // The foreground is in the low byte and the background in the high one: 0x0700 is colour 0 on
  // colour 7.
  const uint8_t foreground = colour & 0x0F, background = (colour >> 8) & 0x0F;
  const int start = ui.screen.LineOffsetTable[size_t(line)] + column;
  auto& planes = ui.machine.video.planes;
  for (int p = 0; p < 4; ++p) {
    const bool inForeground = foreground & (1 << p), inBackground = background & (1 << p);
    // A plane in neither colour keeps its old bits. With TextNormal, planes 0 to 2 get the
    // inverted glyph and plane 3 is not written.
    if (!inForeground && !inBackground) continue;
    for (int k = 0; k < kCellHeight; ++k)
      planes[p][size_t(start + kBytesPerLine * k)] = inForeground ? glyph[k] : uint8_t(~glyph[k]);
  }
}

}  // namespace

void FillPlane0(VideoAdapter& video, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t pattern) {
  // The pattern is tied to the screen's bytes, not to x1, so fills side by side join without a
  // seam.
  WritePlane0(video, x1, y1, x2, y2, [pattern](int, int) { return pattern; });
}

void RestorePlane0(VideoAdapter& video, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                   const uint8_t* picture, int16_t pictureTop) {
  WritePlane0(video, x1, y1, x2, y2,
              [=](int y, int byte) { return picture[(y - pictureTop) * kBytesPerLine + byte]; });
}

void PutChar(Ui& ui, uint8_t code, uint16_t colour) {
  TextCursor& cursor = ui.screen.cursor;
  DrawGlyph(ui, cursor.column, kCellHeight * cursor.row, code, colour);
  // Text running past column 79 goes on at column 0 of the next row; the row itself has no limit
  // here.
  if (++cursor.column > 79) cursor.column = 0, ++cursor.row;
}

void PutString(Ui& ui, const char* text, uint16_t colour) {
  for (int i = 0; i < 1000 && text[i]; ++i) PutChar(ui, uint8_t(text[i]), colour);
}

void PutStringN(Ui& ui, uint16_t count, const char* text, uint16_t colour) {
  const uint32_t limit = count ? count : 65536u;
  for (uint32_t i = 0; i < limit && text[i]; ++i) PutChar(ui, uint8_t(text[i]), colour);
}

void PutStringAt(Ui& ui, int16_t column, int16_t row, const char* text, uint16_t colour) {
  ui.screen.cursor = {column, row};
  PutString(ui, text, colour);
}

void PutStringAtLine(Ui& ui, int16_t column, int16_t line, const char* text, uint16_t colour) {
  for (int i = 0; text[i]; ++i) DrawGlyph(ui, column + i, line, uint8_t(text[i]), colour);
}

void DrawBox(Ui& ui, int c1, int r1, int c2, int r2, bool raised) {
  GraphicsLibrary& g = ui.machine.graphics;
  const int x1 = kCellWidth * c1, y1 = kCellHeight * r1;
  // The end cell is included: columns 10 to 13 cover pixels 80 to 111.
  const int x2 = kCellWidth * (c2 + 1) - 1, y2 = kCellHeight * (r2 + 1) - 1;
  g.SetColor(raised ? kLightGrey : kBlack);
  // The face reaches one pixel beyond the cells and the two edge lines lie at distances 2 and 3,
  // so a box needs three free pixels around its cells.
  g.FilledRectangle(x1 - 1, y1 - 1, x2 + 1, y2 + 1);
  g.SetColor(raised ? kWhite : kDarkGrey);
  for (int d = 2; d <= 3; ++d) {
    g.MoveTo(x1 - d, y2 + d);
    g.LineTo(x1 - d, y1 - d);
    g.LineTo(x2 + d, y1 - d);
  }
  g.SetColor(raised ? kDarkGrey : kWhite);
  for (int d = 2; d <= 3; ++d) {
    g.MoveTo(x2 + d, y1 - d);
    g.LineTo(x2 + d, y2 + d);
    g.LineTo(x1 - d, y2 + d);
  }
}

// The destructor tests ui.mouse.present again, so it must not change during the object's life, or
// hide and show would no longer pair up.
MouseHidden::MouseHidden(Ui& ui) : ui(ui) {
  if (ui.mouse.present) ui.machine.mouse.HidePointer();
}

MouseHidden::~MouseHidden() {
  if (ui.mouse.present) ui.machine.mouse.ShowPointer();
}

}  // namespace wv
