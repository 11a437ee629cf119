/*
 * Draws points, lines and filled rectangles in the current colour. Plot drops points outside the
 * plane, whereas FilledRectangle clips its bounds first and writes directly.
 */
#include "platform/graphics_library.h"

#include <algorithm>
#include <cstdlib>

namespace wv {

void GraphicsLibrary::Plot(int x, int y) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kPlaneHeight) return;
  video.SetPixelColour(x, y, current);
}

// Bresenham's line in integers, both ends included. From (0,0) to (3,1) it plots (0,0), (1,0),
// (2,1), (3,1); one pass may step both axes. The pen ends at the target.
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
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) video.SetPixelColour(x, y, current);
}

}  // namespace wv
