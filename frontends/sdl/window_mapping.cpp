#include "frontends/sdl/window_mapping.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace wv {

PixelRect PictureRect(int drawableWidth, int drawableHeight, PictureShape shape) {
  const int64_t w = drawableWidth, h = drawableHeight;
  PixelRect r{0, 0, drawableWidth, drawableHeight};
  // Rounded to the nearest pixel, so an exact fit leaves no one-pixel bar.
  if (w * shape.height <= h * shape.width)
    r.h = int((w * shape.height * 2 + shape.width) / (2 * shape.width));
  else
    r.w = int((h * shape.width * 2 + shape.height) / (2 * shape.height));
  r.x = (drawableWidth - r.w) / 2;
  r.y = (drawableHeight - r.h) / 2;
  return r;
}

namespace {
constexpr PixelSize kScaleStep{640, 480};  // --scale N: N times this
constexpr PixelSize kSizeStep{320, 240};   // the steps the window's first size comes in
constexpr int kFewestSizeSteps = 3;
constexpr PixelSize kFrameRoom{32, 64};  // a window manager's borders and title bar
}  // namespace

PixelSize FirstWindowSize(int usableWidth, int usableHeight, int scale) {
  if (scale > 0) return {scale * kScaleStep.w, scale * kScaleStep.h};
  int steps = kFewestSizeSteps;
  while ((steps + 1) * kSizeStep.w + kFrameRoom.w <= usableWidth &&
         (steps + 1) * kSizeStep.h + kFrameRoom.h <= usableHeight)
    ++steps;
  return {steps * kSizeStep.w, steps * kSizeStep.h};
}

ScreenPoint WindowToScreen(int x, int y, const WindowGeometry& g, int screenWidth, int screenHeight) {
  const PixelRect r = PictureRect(g.drawableWidth, g.drawableHeight, g.shape);
  // The centre of the window point, in drawable pixels.
  const double dx = (x + 0.5) * g.drawableWidth / std::max(g.windowWidth, 1);
  const double dy = (y + 0.5) * g.drawableHeight / std::max(g.windowHeight, 1);
  const int sx = int(std::floor((dx - r.x) * screenWidth / std::max(r.w, 1)));
  const int sy = int(std::floor((dy - r.y) * screenHeight / std::max(r.h, 1)));
  return {std::clamp(sx, 0, screenWidth - 1), std::clamp(sy, 0, screenHeight - 1)};
}

}  // namespace wv
