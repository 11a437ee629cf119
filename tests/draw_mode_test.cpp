#include "shell/draw_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/undo_history.h"
#include "tests/editor_fixture.h"
#include "tests/sample_bytes.h"
#include "ui/screen.h"
#include "ui/waveform_view.h"

namespace wv {
namespace {

using testing::HeadlessEditor;

constexpr int32_t kLength = 20000;
constexpr int32_t kViewBegin = 1000;

struct Point {
  int16_t x, y;
};

// The byte the line display draws on line y (held inside the band): the
// lowest whose line it is.
uint8_t LevelOnLine(int y) {
  y = std::clamp(y, kWaveformTop + 1, kWaveformBottom - 1);
  int v = 0;
  while (SampleRow(uint8_t(v)) != y) ++v;
  return uint8_t(v);
}

// A left-button stroke through the points, released at the last.
std::string Stroke(const std::vector<Point>& points) {
  std::string events;
  for (const Point& p : points) events += "mouse " + std::to_string(p.x) + " " + std::to_string(p.y) + " 1\n";
  return events + "mouse " + std::to_string(points.back().x) + " " + std::to_string(points.back().y) + " 0\n";
}

// A started editor with noise for a sample and a view from offset 1000 at
// the zoom asked for, draw mode on.
class Canvas {
 public:
  explicit Canvas(int32_t zoom) : zoom(zoom) {
    if (wv.Start()) throw std::runtime_error("the editor did not start");
    testing::LoadBytes(ed, original);
    ed.view.ViewBegin = kViewBegin, ed.view.ViewEnd = kViewBegin + 640 * zoom - 1;
    ed.view.Zoom = zoom;
    ed.firstEvent = false;
    ed.mouse.DrawMode = true;
  }
  std::vector<uint8_t> Bytes() { return testing::GetBytes(ed, 0, kLength); }
  // Checks the sample against a stroke through the points: each byte it
  // crossed lies, on the line display, within a pixel of the pointer's path
  // where it last crossed: the straight line between the positions either
  // side, held inside the band, and past a position reached going right (or
  // pressed) that position's height, to its column's end. The last
  // position's column starts exactly on its level; no other byte changed.
  void ExpectDrawn(const std::vector<Point>& points) {
    std::vector<std::optional<double>> heights(kLength);
    const auto cross = [&heights](int32_t offset, double y) {
      if (offset >= 0 && offset < kLength) heights[size_t(offset)] = std::clamp(y, 17.0, 207.0);
    };
    for (size_t i = 0; i < points.size(); ++i) {
      const Point from = points[i == 0 ? 0 : i - 1], to = points[i];
      const int32_t a = kViewBegin + from.x * zoom, b = kViewBegin + to.x * zoom;
      for (int32_t o = std::min(a, b); o <= std::max(a, b) && a != b; ++o)
        cross(o, from.y + double(to.y - from.y) * (o - a) / (b - a));
      if (b >= a)
        for (int32_t o = b; o < b + zoom; ++o) cross(o, to.y);
    }
    const std::vector<uint8_t> bytes = Bytes();
    for (int32_t o = 0; o < kLength; ++o) {
      const uint8_t byte = bytes[size_t(o)];
      if (heights[size_t(o)]) {
        ASSERT_NEAR(SampleRow(byte), *heights[size_t(o)], 1.0) << "offset " << o;
      } else {
        ASSERT_EQ(byte, original[size_t(o)]) << "offset " << o << ", not crossed";
      }
    }
    const int32_t last = kViewBegin + points.back().x * zoom;
    if (last < kLength) {
      EXPECT_EQ(bytes[size_t(last)], LevelOnLine(points.back().y));
    }
  }

  const int32_t zoom;
  const std::vector<uint8_t> original = testing::RandomBytes(kLength, 7);
  HeadlessEditor wv;
  Editor& ed = wv.ed;
};

TEST(DrawMode, PTurnsItOnAndOffWithAMessageThatNeedsNoKey) {
  Canvas canvas(1);
  canvas.ed.mouse.DrawMode = false;
  struct Step {
    const char* events;
    bool drawMode;
    const char* message;
  } steps[] = {
      {"key p\n", true, "Draw: on "},
      {"mouse 5 300 0\n", true, "Draw: on "},  // a move without a button leaves it
      {"key p\n", false, "Draw: off"},
  };
  for (const Step& s : steps) {
    canvas.wv.RunScript(s.events);
    EXPECT_EQ(canvas.ed.mouse.DrawMode, s.drawMode) << s.events;
    EXPECT_EQ(canvas.wv.TextAt(36, 14, 9, TextNormal), s.message) << s.events;
  }
  EXPECT_EQ(canvas.Bytes(), canvas.original);
  EXPECT_TRUE(canvas.ed.undo.undoSteps.empty());
  EXPECT_FALSE(SampleChanged(canvas.ed.undo));
}

TEST(DrawMode, StrokeSetsTheBytesUnderItsPathToTheLevelsOfItsHeights) {
  struct Case {
    const char* name;
    int32_t zoom;
    std::vector<Point> points;
    bool spectrogram = false;
  } cases[] = {
      {"right and down at zoom 4", 4, {{100, 50}, {200, 150}}},
      {"left over two moves at zoom 3", 3, {{300, 180}, {250, 40}, {100, 100}}},
      {"there and back", 4, {{100, 100}, {140, 60}, {120, 190}}},
      {"a click", 5, {{320, 30}}},
      {"out of the band and back", 2, {{50, 100}, {80, 300}, {120, 5}}},
      {"past the sample's end", 40, {{400, 60}, {620, 160}}},
      {"at zoom 1", 1, {{10, 17}, {630, 207}}},
      {"over the spectrogram", 4, {{100, 50}, {200, 150}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(c.zoom);
    canvas.ed.view.SpectrogramView = c.spectrogram;
    canvas.wv.RunScript(Stroke(c.points));
    EXPECT_EQ(canvas.ed.sample.EditLen, kLength);
    canvas.ExpectDrawn(c.points);
  }
}

TEST(DrawMode, OneUndoTakesTheWholeStrokeBackAndRedoDrawsItAgain) {
  Canvas canvas(4);
  const std::vector<Point> points = {{100, 50}, {150, 180}, {220, 90}, {300, 120}};
  canvas.wv.RunScript(Stroke(points));
  canvas.ExpectDrawn(points);
  const std::vector<uint8_t> drawn = canvas.Bytes();
  EXPECT_EQ(canvas.ed.undo.undoSteps.size(), 1u);
  EXPECT_TRUE(SampleChanged(canvas.ed.undo));
  canvas.wv.RunScript("key CTRL-Z\n");
  EXPECT_EQ(canvas.Bytes(), canvas.original);
  EXPECT_FALSE(SampleChanged(canvas.ed.undo));
  canvas.wv.RunScript("key CTRL-Y\n");
  EXPECT_EQ(canvas.Bytes(), drawn);
}

TEST(DrawMode, RightButtonStillMovesThePointerAndTheLeftMarksWhenItIsOff) {
  Canvas canvas(2);
  canvas.wv.RunScript("mouse 300 100 2\nmouse 300 100 0\n");
  EXPECT_EQ(canvas.ed.view.Pos, kViewBegin + 600);
  EXPECT_EQ(canvas.ed.sample.AreaBegin, -1);
  EXPECT_EQ(canvas.Bytes(), canvas.original);
  canvas.wv.RunScript("key p\n" + Stroke({{100, 50}, {150, 50}}));
  EXPECT_EQ(canvas.ed.sample.AreaBegin, kViewBegin + 200);
  EXPECT_EQ(canvas.ed.sample.AreaEnd, kViewBegin + 300);
  EXPECT_EQ(canvas.Bytes(), canvas.original);
}

TEST(DrawMode, KeyDuringAStrokeEndsItAndRunsAfterIt) {
  Canvas canvas(4);
  // n (mark all) comes while the button is held: the stroke so far is the
  // step, n runs, and the rest of the drag neither draws nor marks.
  canvas.wv.RunScript(
      "mouse 100 50 1\nmouse 200 150 1\nkey n\nmouse 300 60 1\nmouse 400 60 1\nmouse 400 60 0\n");
  canvas.ExpectDrawn({{100, 50}, {200, 150}});
  EXPECT_EQ(canvas.ed.undo.undoSteps.size(), 1u);
  EXPECT_EQ(canvas.ed.sample.AreaBegin, 0);
  EXPECT_EQ(canvas.ed.sample.AreaEnd, kLength);
}

}  // namespace
}  // namespace wv
