#include "frontends/sdl/window_mapping.h"

#include <gtest/gtest.h>

namespace wv {
namespace {

constexpr PictureShape kSquare350{640, 350};

struct RectCase {
  int drawableWidth, drawableHeight;
  PictureShape shape;
  PixelRect expected;
};

TEST(PictureRect, FillsTheLargestCentredRectangleOfTheShape) {
  const RectCase cases[] = {
      {640, 480, kMonitorShape, {0, 0, 640, 480}},     // exact fit
      {1280, 720, kMonitorShape, {160, 0, 960, 720}},  // wide window: bars left and right
      {640, 800, kMonitorShape, {0, 160, 640, 480}},   // tall window: bars above and below
      {1001, 750, kMonitorShape, {0, 0, 1000, 750}},   // one spare column: no bar
      {640, 480, kSquare350, {0, 65, 640, 350}},       // screen pixels square
      {1920, 1080, kMonitorShape, {240, 0, 1440, 1080}},
  };
  for (const RectCase& c : cases) {
    const PixelRect r = PictureRect(c.drawableWidth, c.drawableHeight, c.shape);
    EXPECT_EQ(r.x, c.expected.x) << c.drawableWidth << "x" << c.drawableHeight;
    EXPECT_EQ(r.y, c.expected.y) << c.drawableWidth << "x" << c.drawableHeight;
    EXPECT_EQ(r.w, c.expected.w) << c.drawableWidth << "x" << c.drawableHeight;
    EXPECT_EQ(r.h, c.expected.h) << c.drawableWidth << "x" << c.drawableHeight;
  }
}

struct PointCase {
  const char* what;
  WindowGeometry geometry;
  int screenHeight;
  int x, y;
  ScreenPoint expected;
};

TEST(WindowToScreen, MapsWindowPointsToScreenPixels) {
  const WindowGeometry fit{640, 480, 640, 480, kMonitorShape};
  const WindowGeometry wide{1280, 720, 1280, 720, kMonitorShape};
  const WindowGeometry hiDpi{640, 480, 1280, 960, kMonitorShape};
  const WindowGeometry square{640, 480, 640, 480, kSquare350};
  const PointCase cases[] = {
      {"top left", fit, 350, 0, 0, {0, 0}},
      {"bottom right", fit, 350, 639, 479, {639, 349}},
      {"centre", fit, 350, 320, 240, {320, 175}},
      {"first column right of the bar", wide, 350, 160, 0, {0, 0}},
      {"last column left of the bar", wide, 350, 1119, 0, {639, 0}},
      {"on the left bar", wide, 350, 100, 360, {0, 175}},
      {"on the right bar", wide, 350, 1279, 719, {639, 349}},
      {"HiDPI centre", hiDpi, 350, 320, 240, {320, 175}},
      {"HiDPI near the corner", hiDpi, 350, 1, 1, {1, 1}},
      {"640x480 mode", fit, 480, 320, 240, {320, 240}},
      {"640x480 mode, bottom right", fit, 480, 639, 479, {639, 479}},
      {"square pixels, on the top bar", square, 350, 10, 64, {10, 0}},
      {"square pixels, first row", square, 350, 10, 65, {10, 0}},
      {"square pixels, last row", square, 350, 10, 414, {10, 349}},
      {"square pixels, on the bottom bar", square, 350, 10, 420, {10, 349}},
  };
  for (const PointCase& c : cases) {
    const ScreenPoint p = WindowToScreen(c.x, c.y, c.geometry, 640, c.screenHeight);
    EXPECT_EQ(p.x, c.expected.x) << c.what;
    EXPECT_EQ(p.y, c.expected.y) << c.what;
  }
}

// Steps of 320x240 as large as leave room for a frame (32 pixels across,
// 64 down), three at least; --scale N asks for N times 640x480 wherever.
TEST(FirstWindowSize, TheLargestStepThatLeavesRoomForTheFrame) {
  const struct {
    int usableWidth, usableHeight, scale;
    PixelSize expected;
  } cases[] = {
      {1280, 1024, 0, {960, 720}},    // 1280x960 would leave no room across
      {1312, 1024, 0, {1280, 960}},   // room on both
      {1920, 1048, 0, {1280, 960}},   // full HD under a panel
      {2560, 1400, 0, {1600, 1200}},  //
      {3840, 2160, 0, {2560, 1920}},  // 2880x2160 would leave no room down
      {800, 600, 0, {960, 720}},      // at least three steps
      {0, 0, 0, {960, 720}},          // a display that gave no size
      {3840, 2160, 2, {1280, 960}},   // asked for
      {1280, 1024, 3, {1920, 1440}},  // asked for, whatever the room
      {3840, 2160, 1, {640, 480}},
  };
  for (const auto& c : cases) {
    const PixelSize size = FirstWindowSize(c.usableWidth, c.usableHeight, c.scale);
    EXPECT_EQ(size.w, c.expected.w) << c.usableWidth << "x" << c.usableHeight << " scale " << c.scale;
    EXPECT_EQ(size.h, c.expected.h) << c.usableWidth << "x" << c.usableHeight << " scale " << c.scale;
  }
}

}  // namespace
}  // namespace wv
