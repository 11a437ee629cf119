// Where the screen's picture sits in the window, which screen pixel lies
// under a window point, and the window's first size. Pure arithmetic, so the
// rules can be checked without a display.
#pragma once

namespace wv {

struct PixelRect {
  int x, y, w, h;
};

struct ScreenPoint {
  int x, y;
};

// The shape the picture is shown at, as width : height.
struct PictureShape {
  int width, height;
};

// A 640x350 picture filled a 4:3 monitor, and so did 640x480.
constexpr PictureShape kMonitorShape{4, 3};

// The largest rectangle of the picture's shape that fits the drawable,
// centred; the rest are black bars.
PixelRect PictureRect(int drawableWidth, int drawableHeight, PictureShape shape);

struct WindowGeometry {
  int windowWidth, windowHeight;      // the units mouse events come in
  int drawableWidth, drawableHeight;  // the renderer's pixels (more on HiDPI)
  PictureShape shape;
};

struct PixelSize {
  int w, h;
};

// The window's first size: `scale` times 640x480 when one is asked for
// (scale > 0); else the largest multiple of 320x240 that leaves room for a
// window manager's frame in the display's usable area, 960x720 at least.
PixelSize FirstWindowSize(int usableWidth, int usableHeight, int scale);

// The screen pixel (of screenWidth x screenHeight) under window point (x, y);
// points on the bars land on the nearest edge of the picture.
ScreenPoint WindowToScreen(int x, int y, const WindowGeometry& geometry, int screenWidth, int screenHeight);

}  // namespace wv
