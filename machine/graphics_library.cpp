/*
 * Draws lines and filled rectangles in the current colour, clipped to the screen. Lines go pixel
 * by pixel through Plot, while rectangles write whole bytes into the four planes, one colour bit
 * to each.
 */
#include "machine/graphics_library.h"

#include <algorithm>
#include <cstdlib>

namespace wv {

void GraphicsLibrary::Plot(int x, int y) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kPlaneHeight) return;
  video.SetPixelColour(x, y, current);
}

// Bresenham's algorithm: err tells which axis steps next, both on a diagonal. Clipping happens in
// Plot, so a line leaving the screen keeps its slope.
void GraphicsLibrary::LineTo(int x, int y) {
  int x0 = penX, y0 = penY;
  const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
  const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Plot(x0, y0);
    if (x0 == x && y0 == y) break;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
  MoveTo(x, y);
}

void GraphicsLibrary::FilledRectangle(int x1, int y1, int x2, int y2) {
  const int left = std::max(0, std::min(x1, x2)), right = std::min(kScreenWidth - 1, std::max(x1, x2));
  const int top = std::max(0, std::min(y1, y2)), bottom = std::min(kPlaneHeight - 1, std::max(y1, y2));
  if (left > right || top > bottom) return;
  // Whole bytes between the two edge bytes, masked bits at the edges.
  const int firstByte = left / 8, lastByte = right / 8;
  // The leftmost pixel is the top bit. Columns 10 to 20 give bytes 1 and 2 with masks 0x3F and
  // 0xF8; columns 10 to 13 share byte 1, masked 0x3F & 0xFC = 0x3C.
  const uint8_t firstMask = uint8_t(0xFF >> (left % 8)), lastMask = uint8_t(0xFF << (7 - right % 8));
  for (int p = 0; p < 4; ++p) {
    const bool set = current & (1 << p);
    for (int y = top; y <= bottom; ++y) {
      uint8_t* line = &video.planes[size_t(p)][size_t(y * kBytesPerLine)];
      auto paint = [&](int byte, uint8_t mask) {
        line[byte] = set ? uint8_t(line[byte] | mask) : uint8_t(line[byte] & ~mask);
      };
      if (firstByte == lastByte) {
        paint(firstByte, uint8_t(firstMask & lastMask));
        continue;
      }
      paint(firstByte, firstMask);
      for (int b = firstByte + 1; b < lastByte; ++b) line[b] = set ? 0xFF : 0x00;
      paint(lastByte, lastMask);
    }
  }
}

}  // namespace wv
