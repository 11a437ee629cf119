/*
 * Exercises the view and pointer commands on an editor without a window and checks the resulting
 * view, Pos and screen pixels. Each case writes its starting state straight into the view and
 * sample, runs one command and compares. A finished redraw moves View End to the last offset
 * drawn, so tests of the raw values keep a key waiting, while tests of the settled view let the
 * redraw run. ZoomedAbout is tested apart from the editor, since it takes a plain View and returns
 * a span.
 */
#include "shell/view_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "document/sample_store.h"
#include "tests/editor_fixture.h"
#include "ui/status_panel.h"
#include "ui/waveform_view.h"

namespace wv {
namespace {

using testing::HeadlessEditor;

class ViewCommandsTest : public ::testing::Test {
 protected:
  // Start returns false on success; a fatal failure here keeps the test body from running.
  void SetUp() override { ASSERT_FALSE(wv.Start()); }

  // Offset i gets i modulo 256, so offset 300 holds 44. Only the bytes and Edit Len change; view,
  // marks and Pos stay for the test to set.
  void Load(int32_t length) {
    for (int32_t i = 0; i < length; ++i) WriteByte(ed.sample, i, uint8_t(i));
    ed.sample.EditLen = length;
  }
  // Runs a command while a key waits, so its redraw gives way and the view
  // values stay as the command set them.
  void WithKeyWaiting(const std::function<void()>& command) {
    wv.machine.keyboard.KeyDown('x', 0x2D);
    command();
    // Drops the waiting key, which would otherwise cut short a later redraw outside this helper.
    wv.machine.keyboard.Clear();
  }

  HeadlessEditor wv;
  // Must follow the HeadlessEditor: members are initialised in declaration order, and this
  // reference binds into it.
  Editor& ed = wv.ed;
};

// One command with the state before it and the view and Pos expected after it; -1 for both area
// marks means no area.
struct ViewCase {
  const char* name;
  void (*command)(Editor&);
  int32_t viewBegin, viewEnd, areaBegin, areaEnd, pos;
  int32_t newBegin, newEnd, newPos;
};

// UnZoom adds a third of the width on both sides, so 3000 to 3900 becomes 2700 to 4200, cut at 0
// and Edit Len. InZoom keeps the middle third, 3300 to 3600; a width of 2 has a third of 0 and
// stays. The bracket commands show 300 bytes either side of a mark and move Pos there, and View
// End may pass Edit Len, as 10200 does.
TEST_F(ViewCommandsTest, ViewCommandsSetTheViewTheyState) {
  const ViewCase cases[] = {
      {"v", ViewAll, 3000, 4000, -1, -1, 7, 0, 10000, 7},
      {"z", ZoomArea, 0, 9984, 2500, 2600, 7, 2500, 2600, 7},
      {"z without area", ZoomArea, 100, 900, -1, -1, 7, 100, 900, 7},
      {"u", UnZoom, 3000, 3900, -1, -1, 7, 2700, 4200, 7},
      {"u on the whole sample", UnZoom, 0, 9984, -1, -1, 7, 0, 10000, 7},
      {"u at the start", UnZoom, 100, 1000, -1, -1, 7, 0, 1300, 7},
      {"i", InZoom, 3000, 3900, -1, -1, 7, 3300, 3600, 7},
      {"i at zoom 1", InZoom, 0, 639, -1, -1, 7, 213, 426, 7},
      {"i on a tiny view", InZoom, 50, 52, -1, -1, 7, 50, 52, 7},
      {"[", ZoomAreaBegin, 0, 9984, 2500, 2600, 7, 2200, 2800, 2500},
      {"[ near the start", ZoomAreaBegin, 0, 9984, 100, 2600, 7, 0, 400, 100},
      {"[ without area", ZoomAreaBegin, 100, 900, -1, -1, 7, 100, 900, 7},
      {"]", ZoomAreaEnd, 0, 9984, 2500, 2600, 7, 2300, 2900, 2600},
      {"] past the end", ZoomAreaEnd, 0, 9984, 2500, 9900, 7, 9600, 10200, 9900},
      {"] without area", ZoomAreaEnd, 100, 900, -1, -1, 7, 100, 900, 7},
  };
  for (const ViewCase& c : cases) {
    Load(10000);
    ed.view.ViewBegin = c.viewBegin, ed.view.ViewEnd = c.viewEnd;
    ed.sample.AreaBegin = c.areaBegin, ed.sample.AreaEnd = c.areaEnd, ed.view.Pos = c.pos;
    // Without the waiting key, ViewAll's 10000 would already have been settled to 9984 when the
    // checks run.
    WithKeyWaiting([&] { c.command(ed); });
    EXPECT_EQ(ed.view.ViewBegin, c.newBegin) << c.name;
    EXPECT_EQ(ed.view.ViewEnd, c.newEnd) << c.name;
    EXPECT_EQ(ed.view.Pos, c.newPos) << c.name;
    EXPECT_TRUE(ed.screen.DrawInterrupted) << c.name << " ends with a redraw";
  }
}

// The wheel's step about a column of the screen: the byte under it stays
// there, until the view would leave the sample; at zoom 1 an inzoom leaves
// the view where it is (i moves it right).
TEST(ZoomedAbout, KeepsTheByteUnderTheColumnWhereTheSampleAllows) {
  const struct {
    const char* name;
    int32_t viewBegin, viewEnd, editLen;
    int16_t x;
    bool in;
    ViewSpan expected;
  } cases[] = {
      {"in, a quarter across", 0, 9984, 10000, 160, true, {1600, 4928}},  // byte 2560 stays at column 160
      {"in at the first column", 0, 9984, 10000, 0, true, {0, 3328}},
      {"in at the last column", 0, 9984, 10000, 623, true, {6230, 9558}},
      {"out", 3000, 3900, 10000, 600, false, {2400, 3900}},
      {"out, stopped by the start", 100, 1000, 10000, 600, false, {0, 1500}},
      {"out, stopped by the end", 9000, 9900, 10000, 100, false, {8500, 10000}},
      {"out over the whole sample", 0, 9984, 10000, 300, false, {0, 10000}},
      {"in at zoom 1", 0, 639, 10000, 320, true, {0, 213}},
      {"right of a short sample's end", 0, 99, 100, 500, true, {0, 33}},
      {"an empty sample", 0, -1, 0, 320, true, {0, 0}},
  };
  for (const auto& c : cases) {
    View view;
    view.ViewBegin = c.viewBegin, view.ViewEnd = c.viewEnd;
    // No redraw runs here to set the zoom, so it is derived from the width: 9984 gives 16.
    view.Zoom = ZoomOfWidth(c.viewEnd - c.viewBegin);
    // In the first case column 160 shows byte 160 * 16 = 2560. A third of the width, 3328, has
    // zoom 6, so the view begins at 2560 - 160 * 6 = 1600 and ends at 4928.
    const ViewSpan span = ZoomedAbout(view, c.editLen, c.x, c.in);
    EXPECT_EQ(span.begin, c.expected.begin) << c.name;
    EXPECT_EQ(span.end, c.expected.end) << c.name;
  }
}

TEST_F(ViewCommandsTest, EachViewCommandEndsWithAWaveformRedraw) {
  Load(10000);
  ed.sample.AreaBegin = 2500, ed.sample.AreaEnd = 2600;
  for (void (*command)(Editor&) :
       {ViewAll, ZoomArea, UnZoom, InZoom, ZoomAreaBegin, ZoomAreaEnd, ToggleDisplay}) {
    // Plants a white pixel inside the band before each command. The waveform is drawn in bit 2, so
    // bit 8 tells a leftover of this pixel from newly drawn samples.
    wv.machine.video.SetPixelColour(300, 60, kWhite);
    command(ed);
    EXPECT_EQ(wv.Pixel(300, 60) & 8, 0) << "the band is cleared";
    EXPECT_FALSE(ed.screen.DrawInterrupted);
  }
}

// 10000 bytes over 640 columns need zoom 16; column 624 is the last one inside the sample, and 624
// * 16 = 9984.
TEST_F(ViewCommandsTest, ViewAllSettlesOnTheLastDrawnColumn) {
  Load(10000);
  ViewAll(ed);
  EXPECT_EQ(ed.view.Zoom, 16);
  EXPECT_EQ(ed.view.ViewEnd, 9984);
}

// The middle third of 0 to 639 is 213 to 426, still zoom 1, so the redraw fills all 640 columns
// from 213 and puts View End at 852.
TEST_F(ViewCommandsTest, InZoomAtZoomOneMovesTheViewRight) {
  Load(10000);
  ed.view.ViewBegin = 0, ed.view.ViewEnd = 639;
  InZoom(ed);
  EXPECT_EQ(ed.view.Zoom, 1);
  EXPECT_EQ(ed.view.ViewBegin, 213);
  EXPECT_EQ(ed.view.ViewEnd, 213 + 639);
}

TEST_F(ViewCommandsTest, UnZoomOnTheWholeSampleDrawsLikeViewAll) {
  Load(10000);
  ViewAll(ed);
  const auto viewAll = wv.machine.video.planes;
  UnZoom(ed);
  EXPECT_EQ(ed.view.ViewBegin, 0);
  EXPECT_EQ(ed.view.ViewEnd, 9984);
  EXPECT_EQ(wv.machine.video.planes, viewAll);
}

TEST_F(ViewCommandsTest, ToggleDisplayChangesTheDrawingOnlyFromZoomFour) {
  Load(10000);
  // These widths give zoom 3 and zoom 4, one on each side of the limit for the envelope style.
  for (int32_t viewEnd : {3 * 640 - 1, 4 * 640 - 1}) {
    ed.view.EnvelopeView = true;
    ed.view.ViewBegin = 0, ed.view.ViewEnd = viewEnd;
    RefreshScreen(ed.ui, kRefreshWaveform);
    const auto envelopeOn = wv.machine.video.planes;
    ToggleDisplay(ed);
    EXPECT_FALSE(ed.view.EnvelopeView);
    const bool changed = wv.machine.video.planes != envelopeOn;
    EXPECT_EQ(changed, ed.view.Zoom >= 4) << viewEnd;
    // The second toggle restores the setting; the panel text checked after the loop belongs to the
    // zoom 4 pass.
    ToggleDisplay(ed);
    EXPECT_TRUE(ed.view.EnvelopeView);
  }
  EXPECT_EQ(wv.TextAt(17, 39, 19, TextInverse), "  * Zoom 1:4       ");
}

TEST_F(ViewCommandsTest, RedrawBringsBackTheWholeScreen) {
  Load(100);
  wv.machine.graphics.ClearScreen();
  Redraw(ed);
  EXPECT_EQ(wv.TextAt(17, 0, 26, TextNormal), " Wavecarver V2.5 - noname ");
  // Row 112 is the waveform's centre line; row 216 lies below the band, which ends at 208, so a
  // waveform redraw alone would not bring it back.
  EXPECT_EQ(wv.Pixel(300, 112), kRed);
  EXPECT_EQ(wv.Pixel(0, 216), kWhite);
  EXPECT_EQ(wv.TextAt(38, 35, 18, TextInverse), " Edit Len:100     ");
}

struct PointerCase {
  const char* name;
  CommandCode code;
  int32_t pos, zoom, viewBegin, viewEnd, areaBegin, areaEnd;
  int32_t newPos;
};

// Left and Right step one column, which is zoom bytes: 500 becomes 496 at zoom 4. Tab steps 16
// columns, so 1000 becomes 1256 at zoom 16. PgUp and PgDn go to the area marks and do nothing
// without an area.
TEST_F(ViewCommandsTest, PointerKeysMovePosWithinTheirBounds) {
  const PointerCase cases[] = {
      {"Left", kKeyLeft, 500, 4, 0, 2556, -1, -1, 496},
      {"Left at 0", kKeyLeft, 0, 4, 0, 2556, -1, -1, 0},
      {"Left below 0", kKeyLeft, 3, 16, 0, 9984, -1, -1, 0},
      {"Right", kKeyRight, 500, 4, 0, 2556, -1, -1, 504},
      {"Right at View End", kKeyRight, 2556, 4, 0, 2556, -1, -1, 2556},
      {"Right past View End", kKeyRight, 2554, 4, 0, 2556, -1, -1, 2556},
      {"Tab at zoom 16", kKeyTab, 1000, 16, 0, 9984, -1, -1, 1256},
      {"Tab past View End", kKeyTab, 9900, 16, 0, 9984, -1, -1, 9984},
      {"Shift-Tab", kKeyShiftTab, 1000, 16, 0, 9984, -1, -1, 744},
      {"Shift-Tab below 0", kKeyShiftTab, 100, 16, 0, 9984, -1, -1, 0},
      {"Home", kKeyHome, 5000, 2, 4000, 5278, -1, -1, 4000},
      {"End", kKeyEnd, 4100, 2, 4000, 5278, -1, -1, 5278},
      {"PgUp", kKeyPgUp, 10, 1, 0, 639, 300, 400, 300},
      {"PgDn", kKeyPgDn, 10, 1, 0, 639, 300, 400, 400},
      {"PgUp without area", kKeyPgUp, 10, 1, 0, 639, -1, -1, 10},
      {"PgDn without area", kKeyPgDn, 10, 1, 0, 639, -1, -1, 10},
  };
  for (const PointerCase& c : cases) {
    ed.sample.EditLen = 10000;
    // Zoom is set by hand because no redraw runs to compute it, and the step sizes depend on it.
    ed.view.Pos = c.pos, ed.view.Zoom = c.zoom, ed.view.ViewBegin = c.viewBegin, ed.view.ViewEnd = c.viewEnd;
    ed.sample.AreaBegin = c.areaBegin, ed.sample.AreaEnd = c.areaEnd;
    MovePointer(ed, c.code);
    EXPECT_EQ(ed.view.Pos, c.newPos) << c.name;
  }
}

TEST_F(ViewCommandsTest, PointerKeysKeepPosInsideTheSample) {
  // An empty sample has View End -1; a view not yet redrawn may reach past
  // the end. Pos stays in 0 ... Edit Len for the edit commands.
  const PointerCase cases[] = {
      {"End on an empty sample", kKeyEnd, 0, 1, 0, -1, -1, -1, 0},
      {"Right on an empty sample", kKeyRight, 0, 1, 0, -1, -1, -1, 0},
      {"Tab on an empty sample", kKeyTab, 0, 1, 0, -1, -1, -1, 0},
      {"End before the redraw", kKeyEnd, 9800, 1, 9600, 10200, -1, -1, 10000},
      {"Tab before the redraw", kKeyTab, 9990, 1, 9600, 10200, -1, -1, 10000},
  };
  for (const PointerCase& c : cases) {
    // A View End of -1 marks the empty sample cases, which get Edit Len 0.
    ed.sample.EditLen = c.viewEnd < 0 ? 0 : 10000;
    ed.view.Pos = c.pos, ed.view.Zoom = c.zoom, ed.view.ViewBegin = c.viewBegin, ed.view.ViewEnd = c.viewEnd;
    ed.sample.AreaBegin = c.areaBegin, ed.sample.AreaEnd = c.areaEnd;
    // Tab from 9990 at zoom 1 would reach 10006, still inside the view's 10200, so Edit Len is the
    // bound that stops it at 10000.
    MovePointer(ed, c.code);
    EXPECT_EQ(ed.view.Pos, c.newPos) << c.name;
  }
}

TEST_F(ViewCommandsTest, PointerKeysDrawNothing) {
  Load(1000);
  ViewAll(ed);
  const auto before = wv.machine.video.planes;
  for (CommandCode code : {kKeyLeft, kKeyRight, kKeyTab, kKeyShiftTab, kKeyHome, kKeyEnd, kKeyPgUp, kKeyPgDn})
    MovePointer(ed, code);
  EXPECT_EQ(wv.machine.video.planes, before);
}

}  // namespace
}  // namespace wv
