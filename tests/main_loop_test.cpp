#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include "tests/editor_fixture.h"
#include "ui/input.h"
#include "ui/status_panel.h"

namespace wv {
namespace {

using testing::HeadlessEditor;
using testing::StrictMachine;

// An editor with a view of zoom 2 from offset 1000 over a long sample (the
// refresh after each pass recomputes the zoom from the view).
class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(wv.Start());
    wv.ed.sample.EditLen = 100000;
    wv.ed.view.ViewBegin = 1000;
    wv.ed.view.ViewEnd = 1000 + 639 * 2;
    wv.ed.view.Zoom = 2;
    wv.ed.firstEvent = false;
  }
  // Runs the events and returns what WaitEvent made of each.
  std::vector<CommandCode> Codes(const std::string& events) {
    wv.Script(events);
    std::vector<CommandCode> codes;
    try {
      for (;;) codes.push_back(WaitEvent(wv.ed.ui));
    } catch (const testing::ScriptEnded&) {
    }
    return codes;
  }
  HeadlessEditor wv;
};

TEST_F(MainLoop, WaitEventReportsPressReleaseAndDragOnly) {
  const auto codes = Codes(
      "mouse 10 10 0\n"  // move without a button: nothing
      "mouse 10 10 1\n"  // press
      "mouse 10 10 1\n"  // nothing changed: nothing
      "mouse 20 10 1\n"  // move with the button held
      "mouse 20 10 0\n"  // release
      "key F1\nkey SHIFT-TAB\nkey a\nkey CTRL-R\n");
  const std::vector<CommandCode> expected = {999, 999, 999, 1059, 1015, 'a', 18};
  EXPECT_EQ(codes, expected);
}

TEST_F(MainLoop, KeysComeBeforeMouseChanges) {
  wv.ed.machine.mouse.Buttons(1);
  wv.ed.machine.keyboard.KeyDown('x', 45);
  EXPECT_EQ(WaitEvent(wv.ed.ui), 'x');
  EXPECT_EQ(WaitEvent(wv.ed.ui), kMouseEvent);
}

TEST_F(MainLoop, LeftDragMarksAroundTheAnchorAndRightClickMovesPos) {
  struct Step {
    const char* event;
    int32_t areaBegin, areaEnd, pos;
  } steps[] = {
      {"mouse 100 50 1", 1200, 1200, 0},      // press: an empty area at the click
      {"mouse 150 50 1", 1200, 1300, 0},      // drag right
      {"mouse 40 60 1", 1080, 1200, 0},       // drag left of the press point
      {"mouse 40 300 1", 1080, 1200, 0},      // held outside the band: nothing
      {"mouse 40 300 0", 1080, 1200, 0},      // release: nothing
      {"mouse 300 100 2", 1080, 1200, 1600},  // right button: Pos only
      {"mouse 300 100 0", 1080, 1200, 1600}, {"mouse 5 100 3", 1080, 1200, 1600},  // both buttons: nothing
  };
  std::string events;
  for (const Step& s : steps) events += std::string(s.event) + "\nstate /dev/null\n";
  wv.Script(events);
  for (const Step& s : steps) {
    MainLoopPass(wv.ed);
    EXPECT_EQ(wv.ed.sample.AreaBegin, s.areaBegin) << s.event;
    EXPECT_EQ(wv.ed.sample.AreaEnd, s.areaEnd) << s.event;
    EXPECT_EQ(wv.ed.view.Pos, s.pos) << s.event;
  }
}

TEST_F(MainLoop, OffsetsRightOfTheSampleLandOnItsEnd) {
  wv.ed.sample.EditLen = 1100;
  wv.Script("mouse 200 50 1\nmouse 10 50 1\nmouse 10 50 0\nmouse 600 50 2\n");
  for (int i = 0; i < 4; ++i) MainLoopPass(wv.ed);
  EXPECT_EQ(wv.ed.sample.AreaBegin, 1020);
  EXPECT_EQ(wv.ed.sample.AreaEnd, 1100);
  EXPECT_EQ(wv.ed.view.Pos, 1100);
}

TEST(PanelButtons, RectanglesYieldTheirCodesInTestOrder) {
  struct Case {
    int16_t x, y;
    CommandCode code;
  } cases[] = {
      {80, 288, 'k'},
      {111, 303, 'k'},
      {80, 312, 'f'},
      {16, 232, 'w'},
      {119, 239, 'w'},
      {16, 248, 'a'},
      {16, 264, ' '},
      {136, 232, 'r'},
      {199, 255, 'v'},
      {150, 271, 'u'},
      {216, 232, 'n'},
      {287, 248, 'm'},
      {250, 264, 'z'},
      {312, 232, 1083},
      {359, 255, '*'},
      {330, 264, 1082},
      {376, 232, 13},
      {423, 239, 13},
      // No rectangle: the empty buttons below MIX, STOP, the fields, the gap under the title.
      {400, 250, 999},
      {400, 266, 999},
      {30, 300, 999},
      {200, 300, 999},
      {300, 12, 999},
      {120, 232, 999},
      {15, 232, 999},
      {80, 304, 999},
  };
  for (const Case& c : cases) EXPECT_EQ(PanelButtonAt(c.x, c.y), c.code) << c.x << "," << c.y;
}

TEST(SetMouseRange, PinnedHoldsThePointerOnStopAndFreeRestoresIt) {
  HeadlessEditor wv;
  ASSERT_FALSE(wv.Start());
  MouseDriver& mouse = wv.machine.mouse;
  wv.ed.mouse.x = 200, wv.ed.mouse.y = 340;
  SetMouseRange(wv.ed.ui, true);
  mouse.Move(600, 10);
  EXPECT_EQ(mouse.X(), 32);
  EXPECT_EQ(mouse.Y(), 312);
  SetMouseRange(wv.ed.ui, false);
  EXPECT_EQ(mouse.X(), 200);
  EXPECT_EQ(mouse.Y(), 340);
  mouse.Move(700, 400);
  EXPECT_EQ(mouse.X(), 639);
  EXPECT_EQ(mouse.Y(), 349);
}

TEST(WithoutMouse, OnlyKeysArrive) {
  HeadlessEditor wv({}, StrictMachine({16384, false}));
  ASSERT_FALSE(wv.Start());
  EXPECT_FALSE(wv.ed.mouse.present);
  wv.Script("mouse 100 50 1\nkey v\n");
  EXPECT_EQ(WaitEvent(wv.ed.ui), 'v');
}

}  // namespace
}  // namespace wv
