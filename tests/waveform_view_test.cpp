#include "ui/waveform_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/sample_store.h"
#include "frontends/headless/script_clock.h"
#include "shell/startup.h"
#include "tests/editor_fixture.h"
#include "ui/input.h"
#include "ui/status_panel.h"

namespace wv {
namespace {

using testing::HeadlessEditor;

// A started editor holding the given sample bytes, view and marks unset.
class WaveformTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(wv.Start()); }

  void Load(const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) WriteByte(ed.sample, int32_t(i), bytes[i]);
    ed.sample.EditLen = int32_t(bytes.size());
  }
  void View(int32_t begin, int32_t end) { ed.view.ViewBegin = begin, ed.view.ViewEnd = end; }

  // The lines of column x, within the band, where the waveform plane is set.
  std::vector<int> WaveRows(int x) const {
    std::vector<int> rows;
    for (int y = kWaveformTop; y <= kWaveformBottom; ++y)
      if (wv.Pixel(x, y) & 2) rows.push_back(y);
    return rows;
  }
  static std::vector<int> Run(int from, int to) {
    std::vector<int> rows;
    for (int y = std::min(from, to); y <= std::max(from, to); ++y) rows.push_back(y);
    return rows;
  }
  bool Highlighted(int x, int y) const { return wv.Pixel(x, y) & 1; }

  HeadlessEditor wv;
  Editor& ed = wv.ed;
};

TEST_F(WaveformTest, LineStyleJoinsEachColumnToThePreviousOne) {
  const std::vector<uint8_t> bytes = {128, 0, 255, 255, 64, 200};
  Load(bytes);
  View(0, 639);
  RefreshScreen(ed.ui, kRefreshWaveform);
  EXPECT_EQ(WaveRows(0), std::vector<int>{SampleRow(128)});  // column 0 is a single pixel
  for (int x = 1; x < int(bytes.size()); ++x)
    EXPECT_EQ(WaveRows(x), Run(SampleRow(bytes[size_t(x)]), SampleRow(bytes[size_t(x - 1)]))) << x;
  EXPECT_TRUE(WaveRows(int(bytes.size())).empty());
  EXPECT_EQ(SampleRow(0), 16);
  EXPECT_EQ(SampleRow(128), 112);
  EXPECT_EQ(SampleRow(255), 207);
}

TEST_F(WaveformTest, EnvelopeStyleFromZoomFourOnlyWhileEnvelopeViewIsOn) {
  struct Case {
    int16_t envelopeView;
    int32_t viewEnd;  // sets the zoom
    int32_t zoom;
    bool envelope;
  } cases[] = {{1, 3 * 640 - 1, 3, false}, {1, 4 * 640 - 1, 4, true}, {0, 4 * 640 - 1, 4, false}};
  for (const Case& c : cases) {
    // The drawn bytes alternate between 0 (even columns) and 128 (odd ones).
    std::vector<uint8_t> sample(4 * 640);
    for (size_t i = 0; i < sample.size(); ++i) sample[i] = (i / size_t(c.zoom)) % 2 ? 128 : 0;
    Load(sample);
    View(0, c.viewEnd);
    ed.view.EnvelopeView = c.envelopeView;
    RefreshScreen(ed.ui, kRefreshWaveform);
    ASSERT_EQ(ed.view.Zoom, c.zoom);
    if (c.envelope) {
      EXPECT_EQ(WaveRows(0), Run(16, 208)) << "byte 0 fills the band";
      EXPECT_EQ(WaveRows(1), std::vector<int>{112}) << "byte 128 is one pixel on the centre line";
    } else {
      EXPECT_EQ(WaveRows(0), std::vector<int>{16}) << c.zoom;
      EXPECT_EQ(WaveRows(1), Run(16, 112)) << c.zoom;
    }
  }
}

TEST_F(WaveformTest, EnvelopeOfTheLoudestByteStaysInsideTheBand) {
  Load(std::vector<uint8_t>(4 * 640, 255));
  View(0, 4 * 640 - 1);
  RefreshScreen(ed.ui, kRefreshWaveform);
  EXPECT_EQ(WaveRows(5), Run(112 - 95, 112 + 95));
}

TEST_F(WaveformTest, EachColumnShowsOnlyTheByteAtItsOffset) {
  // 255 everywhere except the bytes the columns fall on at zoom 16.
  std::vector<uint8_t> bytes(16 * 640, 255);
  for (size_t i = 0; i < bytes.size(); i += 16) bytes[i] = 0;
  Load(bytes);
  View(0, int32_t(bytes.size()) - 1);
  ed.view.EnvelopeView = false;
  RefreshScreen(ed.ui, kRefreshWaveform);
  ASSERT_EQ(ed.view.Zoom, 16);
  for (int x = 0; x < 640; ++x) ASSERT_EQ(WaveRows(x), std::vector<int>{16}) << x;
}

TEST_F(WaveformTest, ViewEndBecomesTheLastOffsetDrawn) {
  struct Case {
    int32_t editLen, viewBegin, viewEnd;
    int32_t drawnViewEnd, drawingZoom, settledZoom;
  } cases[] = {
      {0, 0, 0, -1, 1, 1},              // nothing drawn: View Begin - zoom
      {2000, 0, 639, 639, 1, 1},        // 640 samples at zoom 1
      {2000, 0, 640, 1278, 2, 2},       // samples 0, 2, ..., 1278
      {10000, 0, 10000, 9984, 16, 16},  // view all
      {500, 0, 639, 499, 1, 1},         // a short sample ends early
      {1000, 500, 5000, 996, 8, 1},     // 63 columns from View Begin at zoom 8
  };
  for (const Case& c : cases) {
    Load(std::vector<uint8_t>(size_t(c.editLen), 100));
    View(c.viewBegin, c.viewEnd);
    RefreshScreen(ed.ui, kRefreshWaveform);
    EXPECT_EQ(ed.view.ViewEnd, c.drawnViewEnd) << c.editLen << " " << c.viewEnd;
    EXPECT_EQ(ed.view.Zoom, c.settledZoom) << c.editLen << " " << c.viewEnd;
    EXPECT_FALSE(ed.screen.DrawInterrupted);
    const int columns = (c.drawnViewEnd - c.viewBegin) / c.drawingZoom + 1;
    if (columns > 0) {
      EXPECT_FALSE(WaveRows(columns - 1).empty());
    }
    if (columns < 640) {
      EXPECT_TRUE(WaveRows(columns).empty());
    }
  }
  // The panel reads the View End of an empty sample back as -1.
  Load({});
  View(0, 0);
  RefreshScreen(ed.ui, kRefreshWaveform);
  EXPECT_EQ(wv.TextAt(17, 38, 19, TextInverse), "  View End:-1      ");
}

TEST_F(WaveformTest, RedrawClearsTheBandAndDrawsTheThreeRedLines) {
  Load({});
  View(0, 0);
  for (int x : {0, 300, 639}) wv.machine.video.SetPixelColour(x, 50, kWhite);
  wv.machine.video.SetPixelColour(10, 209, kWhite);
  RefreshScreen(ed.ui, kRefreshWaveform);
  for (int x : {0, 300, 639}) {
    EXPECT_EQ(wv.Pixel(x, 50), kBlack);
    for (int y : {16, 112, 208}) EXPECT_EQ(wv.Pixel(x, y), kRed) << x << "," << y;
    for (int y : {17, 111, 113, 207}) EXPECT_EQ(wv.Pixel(x, y), kBlack) << x << "," << y;
  }
  EXPECT_EQ(wv.Pixel(10, 209), kWhite) << "the gap below the band is not the band's";
}

TEST_F(WaveformTest, HighlightCoversTheColumnsOfTheAreaClampedToTheScreen) {
  Load(std::vector<uint8_t>(5000, 128));
  struct Case {
    int32_t areaBegin, areaEnd;
    int first, last;  // highlighted columns, inclusive
  } cases[] = {
      {1100, 1199, 100, 199},  // inside: from Area Begin's column through Area End's
      {1100, 1100, 100, 100},  // Area Begin = Area End marks one column
      {10, 20, 0, 0},          // left of the view: one column at 0
      {3000, 3100, 639, 639},  // right of the view: one column at 639
      {500, 4000, 0, 638},     // across the whole view
  };
  for (const Case& c : cases) {
    View(1000, 1639);
    RefreshScreen(ed.ui, kRefreshWaveform);
    ed.sample.AreaBegin = c.areaBegin, ed.sample.AreaEnd = c.areaEnd;
    ed.view.Pos = -100000;  // no pointer line
    UpdateAreaAndPointer(ed.ui);
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= c.first && x <= c.last;
      ASSERT_EQ(Highlighted(x, 16), inside) << c.areaBegin << " column " << x;
      ASSERT_EQ(Highlighted(x, 208), inside) << c.areaBegin << " column " << x;
    }
    EXPECT_FALSE(Highlighted(c.first, 15));
    EXPECT_FALSE(Highlighted(c.first, 209));
  }
}

TEST_F(WaveformTest, MovedHighlightLeavesNothingOfTheOldOne) {
  Load(std::vector<uint8_t>(2000, 128));
  struct Case {
    int32_t fromBegin, fromEnd, toBegin, toEnd;
  } cases[] = {
      {100, 200, 150, 250},  // moved right
      {100, 200, 50, 120},   // moved left
      {100, 200, 120, 180},  // shrunk
      {100, 200, 20, 400},   // grown
      {100, 200, 500, 600},  // disjoint
  };
  for (const Case& c : cases) {
    View(0, 639);
    RefreshScreen(ed.ui, kRefreshWaveform);
    ed.view.Pos = -100000;
    ed.sample.AreaBegin = c.fromBegin, ed.sample.AreaEnd = c.fromEnd;
    UpdateAreaAndPointer(ed.ui);
    ed.sample.AreaBegin = c.toBegin, ed.sample.AreaEnd = c.toEnd;
    UpdateAreaAndPointer(ed.ui);
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(Highlighted(x, 100), x >= c.toBegin && x <= c.toEnd) << c.toBegin << " column " << x;
  }
}

TEST_F(WaveformTest, PointerToggledTwiceLeavesTheScreenAsItWas) {
  Load(std::vector<uint8_t>(2000, 128));
  View(0, 639);
  RefreshScreen(ed.ui, kRefreshWaveform);
  ed.sample.AreaBegin = 200, ed.sample.AreaEnd = 300;
  ed.view.Pos = 250;
  UpdateAreaAndPointer(ed.ui);
  UpdateAreaAndPointer(ed.ui);
  const auto before = wv.machine.video.planes;
  UpdateAreaAndPointer(ed.ui);
  // The line toggles planes 1-3 over the band and nowhere else: highlighted
  // black becomes white, the highlighted red line light magenta.
  EXPECT_EQ(wv.Pixel(250, 50), kBlue ^ 0x0E);
  EXPECT_EQ(wv.Pixel(250, 16), (kRed | kBlue) ^ 0x0E);
  EXPECT_EQ(wv.Pixel(250, 15), kBlack);
  EXPECT_EQ(wv.Pixel(250, 209), kBlack);
  EXPECT_EQ(wv.Pixel(249, 50), kBlue);
  UpdateAreaAndPointer(ed.ui);
  EXPECT_EQ(wv.machine.video.planes, before);
}

TEST_F(WaveformTest, PointerOutsideTheViewAndNoAreaDrawNothing) {
  Load(std::vector<uint8_t>(5000, 128));
  View(1000, 1639);
  RefreshScreen(ed.ui, kRefreshWaveform);
  ed.sample.AreaBegin = ed.sample.AreaEnd = -1;
  const auto before = wv.machine.video.planes;
  for (int32_t pos : {998, 1640, 4000}) {
    ed.view.Pos = pos;
    UpdateAreaAndPointer(ed.ui);
    EXPECT_EQ(wv.machine.video.planes, before) << pos;
  }
  ed.view.Pos = 1639;
  UpdateAreaAndPointer(ed.ui);
  EXPECT_EQ(wv.Pixel(639, 50), kBlack ^ 0x0E);
}

TEST_F(WaveformTest, PointerColumnFollowsTheZoom) {
  Load(std::vector<uint8_t>(16 * 640, 128));
  View(0, 16 * 640 - 1);
  RefreshScreen(ed.ui, kRefreshWaveform);
  ASSERT_EQ(ed.view.Zoom, 16);
  ed.sample.AreaBegin = ed.sample.AreaEnd = -1;
  ed.view.Pos = 16 * 100 + 15;
  UpdateAreaAndPointer(ed.ui);
  EXPECT_EQ(wv.Pixel(100, 50), kBlack ^ 0x0E);
  EXPECT_EQ(wv.Pixel(101, 50), kBlack);
}

TEST_F(WaveformTest, ZoomBelowOneIsTakenAsOneForTheMarks) {
  // A view left far behind a shortened sample: nothing is drawn and the
  // recomputed zoom is 0.
  Load(std::vector<uint8_t>(100, 128));
  View(5000, 5000 + 640 * 700);
  RefreshScreen(ed.ui, kRefreshWaveform);
  ASSERT_EQ(ed.view.Zoom, 0);
  ed.sample.AreaBegin = 5010, ed.sample.AreaEnd = 5020;
  ed.view.Pos = 5030;
  UpdateAreaAndPointer(ed.ui);
  EXPECT_TRUE(Highlighted(15, 100));
  EXPECT_EQ(wv.Pixel(30, 50), kBlack ^ 0x0E);
}

TEST_F(WaveformTest, KeyWaitingStopsTheRedrawAndViewEndKeepsItsValue) {
  Load(std::vector<uint8_t>(10000, 0));
  View(0, 10000);
  wv.machine.keyboard.KeyDown('x', 0x2D);
  RefreshScreen(ed.ui, kRefreshWaveform);
  EXPECT_TRUE(ed.screen.DrawInterrupted);
  EXPECT_EQ(ed.view.ViewEnd, 10000);
  EXPECT_TRUE(WaveRows(0).empty());
  EXPECT_EQ(wv.TextAt(17, 38, 19, TextInverse), "  View End:10000   ");
}

// A front end whose key arrives at a chosen key test, as a key pressed
// during a long redraw would, and which has a key ready at every wait.
class KeyAtPollFrontEnd : public FrontEnd {
 public:
  void Attach(Machine& m) { machine = &m; }
  void PollInput() override {
    if (++polls == keyAtPoll) machine->keyboard.KeyDown('x', 0x2D);
  }
  void WaitForInput() override { machine->keyboard.KeyDown('a', 0x1E); }
  TimeBase& Time() override { return clock; }
  Machine* machine = nullptr;
  ScriptClock clock;  // never moves: no sound runs here
  int polls = 0, keyAtPoll = 0;
};

TEST(WaveformRedraw, KeyArrivingMidwayLeavesTheBandHalfDrawnUntilTheNextWait) {
  testing::CapturedConsole console;
  Program<KeyAtPollFrontEnd> program({}, testing::StrictMachine(), console.console);
  KeyAtPollFrontEnd& frontEnd = program.frontEnd;
  Machine& machine = program.machine;
  Editor& ed = program.ed;
  ASSERT_FALSE(program.StartUp());
  for (int32_t i = 0; i < 10000; ++i) WriteByte(ed.sample, i, 0);
  ed.sample.EditLen = 10000;
  ed.view.ViewBegin = 0, ed.view.ViewEnd = 10000;
  frontEnd.polls = 0, frontEnd.keyAtPoll = 21;  // one key test per column, then the key
  RefreshScreen(ed.ui, kRefreshWaveform);
  ASSERT_TRUE(ed.screen.DrawInterrupted);
  EXPECT_EQ(ed.view.ViewEnd, 10000);
  EXPECT_EQ(machine.video.PixelColour(19, 16) & 2, 2);
  EXPECT_EQ(machine.video.PixelColour(20, 16) & 2, 0);
  EXPECT_EQ(machine.video.PixelColour(624, 16) & 2, 0);
  machine.keyboard.Clear();
  EXPECT_EQ(WaitEvent(ed.ui), 'a');
  EXPECT_FALSE(ed.screen.DrawInterrupted);
  EXPECT_EQ(ed.view.ViewEnd, 9984);
  EXPECT_EQ(machine.video.PixelColour(624, 16) & 2, 2);
  EXPECT_EQ(machine.video.PixelColour(625, 16) & 2, 0);
}

TEST_F(WaveformTest, MainLoopFinishesAnInterruptedRedrawAtTheNextWait) {
  Load(std::vector<uint8_t>(10000, 0));
  View(0, 100);
  RefreshScreen(ed.ui, kRefreshWaveform);
  // v's redraw gives way to End, which therefore sees View End = Edit Len;
  // the next wait draws the picture and settles View End.
  wv.RunScript("key v\nkey END\n");
  EXPECT_EQ(ed.view.Pos, 10000);
  EXPECT_EQ(ed.view.ViewEnd, 9984);
  EXPECT_FALSE(ed.screen.DrawInterrupted);
  EXPECT_FALSE(WaveRows(624).empty());
}

}  // namespace
}  // namespace wv
