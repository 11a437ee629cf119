#include <gtest/gtest.h>

#include <string>

#include "tests/run_wv.h"

namespace wv {
namespace {

using testing::RunWv;
using testing::ScratchDirectory;
using testing::StateValue;

struct ViewValues {
  const char* after;
  int viewBegin, viewEnd, zoom, pos;
};

TEST(EndToEnd, ViewCommandsOnALoadedSample) {
  ScratchDirectory dir;
  // 10,000 bytes: silence, then the loudest byte from 5,000 on.
  dir.WriteFile("tone.raw", std::string(5000, char(128)) + std::string(5000, char(0)));
  // Start-up views the whole sample at zoom 16; the drag marks columns
  // 100 ... 200, that is the area 1600 ... 3200.
  const std::string events =
      "mouse 100 100 1\nmouse 200 100 1\nmouse 200 100 0\nstate marked.json\n"
      "key z\nstate z.json\n"
      "key u\nstate u.json\n"
      "key i\nstate i.json\n"
      "key [\nstate begin.json\n"
      "key ]\nstate end.json\n"
      "key v\nstate v.json\n";
  const auto run = RunWv(dir, {"tone.raw"}, events);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  const std::string marked = dir.ReadFile("marked.json");
  ASSERT_EQ(StateValue(marked, "FileName"), "\"tone.raw\"");
  ASSERT_EQ(StateValue(marked, "EditLen"), "10000");
  EXPECT_EQ(StateValue(marked, "AreaBegin"), "1600");
  EXPECT_EQ(StateValue(marked, "AreaEnd"), "3200");

  // Each command sets the view, the redraw settles View End on the last
  // column drawn and the zoom follows from it.
  const ViewValues expected[] = {
      {"z", 1600, 1600 + 639 * 3, 3, 0},        // the area, zoom 1600 / 640 + 1
      {"u", 1600 - 639, 961 + 639 * 5, 5, 0},   // a third of 1917 more at each side
      {"i", 961 + 1065, 2026 + 639 * 2, 2, 0},  // a third of 3195 less at each side
      {"begin", 1300, 1300 + 639, 1, 1600},     // 300 either side of Area Begin
      {"end", 2900, 2900 + 639, 1, 3200},       // 300 either side of Area End
      {"v", 0, 9984, 16, 3200},                 // the whole sample
  };
  for (const ViewValues& e : expected) {
    const std::string state = dir.ReadFile(std::string(e.after) + ".json");
    EXPECT_EQ(StateValue(state, "ViewBegin"), std::to_string(e.viewBegin)) << e.after;
    EXPECT_EQ(StateValue(state, "ViewEnd"), std::to_string(e.viewEnd)) << e.after;
    EXPECT_EQ(StateValue(state, "Zoom"), std::to_string(e.zoom)) << e.after;
    EXPECT_EQ(StateValue(state, "Pos"), std::to_string(e.pos)) << e.after;
  }
}

}  // namespace
}  // namespace wv
