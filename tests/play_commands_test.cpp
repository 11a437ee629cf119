#include "sound/play_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "document/page_runs.h"
#include "document/undo_history.h"
#include "shell/dispatcher.h"
#include "sound/playback_engine.h"
#include "tests/sound_fixture.h"
#include "ui/screen.h"

namespace wv {
namespace {

using testing::kNoStop;
using testing::SoundEditor;

// A card that plays `lag` behind the emulated time.
class LaggingCard : public TimeBase {
 public:
  LaggingCard(const ProgrammableTimer& timer, uint64_t lag) : timer(timer), lag(lag) {}
  uint64_t HeardAt() const override {
    const uint64_t now = timer.Now(), heard = now > lag ? now - lag : 0;
    if (onHeard) onHeard(heard);
    return heard;
  }
  void DropUnplayed() override { ++drops; }
  void WakeWhenHeard(std::optional<uint64_t>) override {}

  std::function<void(uint64_t heard)> onHeard;
  int drops = 0;

 private:
  const ProgrammableTimer& timer;
  const uint64_t lag;
};

TEST(SpeedKeys, StepWithinTheirBounds) {
  struct Case {
    CommandCode key;
    uint16_t before, after;
  } cases[] = {
      {'-', 1000, 1000},   {'-', 1001, 1},      {'-', 13000, 12000}, {'<', 120, 120},     {'<', 121, 21},
      {'+', 59999, 60999}, {'+', 60000, 60000}, {'>', 59999, 60099}, {'>', 60000, 60000}, {'>', 1, 101},
  };
  SoundEditor wv;
  for (const Case& c : cases) {
    wv.ed.sample.Speed = c.before;
    ChangeSpeed(wv.ed.player, c.key);
    EXPECT_EQ(wv.ed.sample.Speed, c.after) << char(c.key) << " at " << c.before;
  }
}

TEST(SoundSettings, LoopAndDeviceCycleAndTheSpeedPromptTakesTheLow16Bits) {
  SoundEditor wv;
  wv.ed.play.Loop = 1;
  ToggleLoop(wv.ed.player);
  EXPECT_EQ(wv.ed.play.Loop, 0);
  ToggleLoop(wv.ed.player);
  EXPECT_EQ(wv.ed.play.Loop, 1);
  const int16_t devices[] = {2, 3, 0, 1};
  wv.ed.play.OutputDevice = kDeviceSpeaker;
  for (const int16_t next : devices) {
    TogglePlayMode(wv.ed.player);
    EXPECT_EQ(wv.ed.play.OutputDevice, next);
  }
  wv.Script("text 70000\nkey ENTER\n");
  DispatchCommand(wv.ed, kSpeedPrompt);
  EXPECT_EQ(wv.ed.sample.Speed, 4464);
}

// Marker columns: (p - View Begin) / Zoom, truncated toward zero.
TEST(PlayMarkers, LandInTheirColumnsAndNowhereOffScreen) {
  SoundEditor wv;
  wv.ed.view.ViewBegin = 1000;
  wv.ed.view.Zoom = 10;
  struct Case {
    int32_t p;
    int column;  // -1: nothing drawn
  } cases[] = {{7399, 639}, {7400, -1}, {995, 0}, {1000, 0}, {1010, 1}, {989, -1}, {-1, -1}};
  for (const Case& c : cases) {
    const auto before = wv.machine.video.planes;
    DrawMarker(wv.ed.player, c.p);
    VideoAdapter old;
    old.planes = before;
    for (int x = 0; x < kScreenWidth; ++x)
      for (const int y : {15, 16, 112, 208, 209}) {
        const uint8_t expected = x == c.column && y >= 16 && y <= 208 ? uint8_t(old.PixelColour(x, y) ^ 0x0E)
                                                                      : old.PixelColour(x, y);
        ASSERT_EQ(wv.Pixel(x, y), expected) << "p " << c.p << " at " << x << "," << y;
      }
    DrawMarker(wv.ed.player, c.p);
    EXPECT_TRUE(wv.machine.video.planes == before) << "a second marker removes the first";
  }
}

// A view left behind the end of a shortened sample computes a zoom of 0 or
// less; markers then count it as 1 rather than divide by it.
TEST(PlayMarkers, AZoomBelowOneCountsAsOne) {
  SoundEditor wv;
  wv.ed.view.ViewBegin = 5000;
  for (const int32_t zoom : {0, -3}) {
    wv.ed.view.Zoom = zoom;
    const auto before = wv.machine.video.planes;
    DrawMarker(wv.ed.player, 5007);
    EXPECT_NE(wv.Pixel(7, 100), VideoAdapter{}.PixelColour(7, 100)) << "marker in column 7 at zoom " << zoom;
    DrawMarker(wv.ed.player, 5007);
    EXPECT_TRUE(wv.machine.video.planes == before);
  }
}

// During a run the markers follow the position (none for device 2), the
// mouse sits on STOP, and afterwards the screen is as it was.
TEST(PlayCommand, MarkersFollowTheRunAndLeaveNoTrace) {
  for (const int16_t device : {0, 1, 2, 3}) {
    SoundEditor wv({"/S"});
    wv.LoadPattern(600);
    wv.ed.view.Zoom = 1;
    wv.ed.play.Loop = 0;
    wv.ed.play.OutputDevice = OutputDeviceCode(device);
    wv.machine.mouse.Move(400, 100);
    wv.ed.mouse.x = 400, wv.ed.mouse.y = 100;  // where the main loop last saw it
    const auto before = wv.machine.video.planes;
    int changedTicks = 0, ticks = 0, pinnedTicks = 0;
    wv.LogDevices([&](uint8_t) {
      ++ticks;
      changedTicks += wv.machine.video.planes != before;
      pinnedTicks += wv.machine.mouse.X() == 32 && wv.machine.mouse.Y() == 312;
    });
    wv.Script(kNoStop);
    PlayCommand(wv.ed.player, 'w');
    ASSERT_GT(ticks, 100);
    if (device == 2)
      EXPECT_EQ(changedTicks, 0);
    else
      EXPECT_GT(changedTicks, ticks / 2) << device;
    EXPECT_EQ(pinnedTicks, ticks);
    EXPECT_TRUE(wv.machine.video.planes == before) << device;
    EXPECT_EQ(wv.machine.mouse.X(), 400);
    EXPECT_EQ(wv.ed.sample.Speed, 13000);
  }
}

// With a card that plays behind the emulated time, the marker shows where
// the ear is, not where the engine has got to.
TEST(PlayCommand, TheMarkerFollowsWhatIsHeard) {
  SoundEditor wv({"/X1"});
  wv.LoadPattern(65536);
  constexpr uint64_t kLagPeriods = kTimerClockHz * 30 / 1000;  // 30 ms
  constexpr uint16_t kDivisor = 91;
  LaggingCard card(wv.machine.timer, kLagPeriods);
  wv.machine.timeBase = &card;
  wv.ScriptFromNow("wait 300\nkey x\n");
  InstallHandler(wv.ed.player, HandlerCovox);
  FastReadByte(wv.ed.sample, 0);
  StartOutput(wv.ed.player, wv.ed.sample.store.mappedPage, 0, kDivisor, 65536, PlayLoop);
  const RunProgress progress = FollowRun(wv.ed.player, 0);
  RemoveHandler(wv.ed.player);
  ASSERT_GT(progress.last, 3000);
  EXPECT_NEAR(progress.last - progress.newest, double(kLagPeriods) / kDivisor, 2);
}

// A run that ends by itself, played through a card that lags the emulated
// time: each moment the marker on screen is where the ear is, to the run's
// end, and the run is over once its end is heard.
class EndOfARun {
 public:
  static constexpr uint16_t kSpeed = 1000;  // a byte a millisecond, near enough
  static constexpr uint64_t kWithin = kTimerClockHz * 5 / 1000;
  static constexpr int32_t kBytesWithin = int32_t(kWithin * kSpeed / kTimerClockHz);
  static constexpr int kRow = 112;

  EndOfARun(OutputDeviceCode device, uint64_t lagPeriods, int32_t length)
      : lag(lagPeriods), length(length), card(wv.machine.timer, lagPeriods) {
    wv.LoadPattern(length);
    wv.ed.view.Zoom = 1;
    wv.ed.play.Loop = 0;
    wv.ed.sample.Speed = kSpeed;
    wv.ed.play.OutputDevice = device;
    before = wv.machine.video.planes;
    // Each tick plays the byte at the engine's position (these handlers hand
    // it over before moving on).
    wv.LogDevices([this](uint8_t) {
      const PlaybackEngine& e = wv.ed.player.engine;
      ticks.push_back({wv.machine.timer.Now(), e.passLength - e.remaining});
    });
    card.onHeard = [this](uint64_t heard) { seen.push_back({heard, NewestMarker()}); };
    wv.machine.timeBase = &card;
  }

  uint64_t LastTick() const { return ticks.back().moment; }
  // How often the marker on screen was more than 5 ms from what was heard,
  // and how often it was gone once shown, while the run was followed.
  int MarkersOff() const {
    int off = 0;
    for (const Seen& s : seen)
      off += s.marker >= 0 && std::abs(s.marker - HeardPosition(s.heard)) > kBytesWithin;
    return off;
  }
  int MarkersLost() const {
    int lost = 0;
    bool shown = false;
    for (const Seen& s : seen) shown = shown || s.marker >= 0, lost += shown && s.marker < 0;
    return lost;
  }
  int32_t FurthestMarker() const {
    int32_t furthest = -1;
    for (const Seen& s : seen) furthest = std::max(furthest, s.marker);
    return furthest;
  }

  testing::SoundEditor wv;
  const uint64_t lag;
  const int32_t length;
  LaggingCard card;
  decltype(VideoAdapter::planes) before;

 private:
  struct Tick {
    uint64_t moment;
    int32_t position;
  };
  struct Seen {
    uint64_t heard;
    int32_t marker;
  };
  // The position the ear has reached at a moment: that of the next byte to play.
  int32_t HeardPosition(uint64_t moment) const {
    for (const Tick& t : ticks)
      if (t.moment > moment) return t.position;
    return length;
  }
  // The newest marker is the rightmost column that differs from the screen
  // before the run (positions only grow in a run that plays once); -1 for none.
  int32_t NewestMarker() const {
    VideoAdapter old;
    old.planes = before;
    int32_t marker = -1;
    for (int x = 0; x < kScreenWidth; ++x)
      if (wv.Pixel(x, kRow) != old.PixelColour(x, kRow)) marker = x;
    return marker;
  }
  std::vector<Tick> ticks;
  std::vector<Seen> seen;
};

TEST(PlayCommand, TheMarkerFollowsWhatIsHeardToTheEnd) {
  constexpr uint64_t kLag = kTimerClockHz * 30 / 1000;
  struct Case {
    OutputDeviceCode device;
    uint64_t lagPeriods;
    int32_t length;
  } cases[] = {
      {kDeviceCovox, kLag, 600},
      {kDeviceSpeaker, kLag, 600},
      {kDeviceCovox, 0, 600},    // no lag: the run ends as the engine stops
      {kDeviceCovox, kLag, 12},  // over before the ear hears its start
  };
  for (const Case& c : cases) {
    EndOfARun run(c.device, c.lagPeriods, c.length);
    run.wv.Script(kNoStop);
    PlayCommand(run.wv.ed.player, 'w');
    const uint64_t end = run.LastTick() + c.lagPeriods, over = run.wv.machine.timer.Now();
    EXPECT_GE(over, end) << c.device << " " << c.length;
    EXPECT_LE(over, end + EndOfARun::kWithin) << c.device << " " << c.length;
    EXPECT_EQ(run.MarkersOff(), 0) << c.device << " " << c.length;
    EXPECT_EQ(run.MarkersLost(), 0) << c.device << " " << c.length;
    EXPECT_GE(run.FurthestMarker(), c.length - EndOfARun::kBytesWithin) << c.device << " " << c.length;
    EXPECT_TRUE(run.wv.machine.video.planes == run.before) << c.device << " " << c.length;
  }
}

// The end still heard is part of the run: a key then stops it at once, as
// during the run, and is not taken as a command.
TEST(PlayCommand, AKeyWhileTheEndIsStillHeardStopsIt) {
  constexpr uint64_t kLag = kTimerClockHz * 30 / 1000;
  EndOfARun run(kDeviceCovox, kLag, 600);
  run.wv.ScriptFromNow("wait 610\nkey k\n" + std::string(kNoStop));
  PlayCommand(run.wv.ed.player, 'w');
  const uint64_t over = run.wv.machine.timer.Now();
  EXPECT_EQ(run.card.drops, 1);
  EXPECT_LT(over, run.LastTick() + kLag - EndOfARun::kWithin);
  EXPECT_GT(over, run.LastTick());
  EXPECT_EQ(run.wv.ed.play.Loop, 0) << "the key 'k' would have switched Loop on";
  EXPECT_TRUE(run.wv.machine.keyboard.Empty());
  EXPECT_TRUE(run.wv.machine.video.planes == run.before);
}

// L switches the loop type and says which it is, waiting for no key: the
// message stays over the redrawn screen until the next event, and a second
// press puts its narrower box in place of the first one's. No byte changes
// and no step is recorded.
TEST(LoopTypeKey, SaysTheTypeAndChangesNoByte) {
  SoundEditor wv;
  wv.LoadPattern(5000);
  wv.ed.sample.AreaBegin = 1000, wv.ed.sample.AreaEnd = 2000;
  wv.RunScript("key r\n");
  const struct {
    LoopType type;
    std::string message;
  } presses[] = {{LoopType::PingPong, "Loop: ping-pong"}, {LoopType::Forward, "Loop: forward"}};
  constexpr int kMessageRow = 14;
  for (const auto& press : presses) {
    wv.RunScript("key L\n");
    EXPECT_EQ(wv.ed.sample.loopType, press.type);
    const int column = 40 - int(press.message.size()) / 2;
    EXPECT_EQ(wv.TextAt(column, kMessageRow, int(press.message.size()), TextNormal), press.message);
  }
  VideoAdapter shown;
  shown.planes = wv.machine.video.planes;
  wv.RunScript("key r\n");
  // The box of "Loop: forward" with its edges, three pixels round its cells.
  const int left = 34 * kCellWidth - 3, right = 47 * kCellWidth + 2;
  const int top = kMessageRow * kCellHeight - 3, bottom = (kMessageRow + 1) * kCellHeight + 2;
  int differing = 0;
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool inBox = x >= left && x <= right && y >= top && y <= bottom;
      if (!inBox) differing += shown.PixelColour(x, y) != wv.Pixel(x, y);
    }
  EXPECT_EQ(differing, 0) << "pixels outside the message that a redraw (r) changes";
  EXPECT_TRUE(wv.ed.undo.undoSteps.empty());
  EXPECT_FALSE(SampleChanged(wv.ed.undo));
  std::vector<uint8_t> bytes;
  for (int32_t i = 0; i < 5100; ++i) bytes.push_back(ReadByte(wv.ed.sample, i));
  std::vector<uint8_t> expected = wv.Pattern(0, 5000);
  expected.resize(5100, kSilence);
  EXPECT_TRUE(bytes == expected);
}

TEST(PlayCommand, ChoosesItsRegionAndPlaysAtLeastOneByte) {
  struct Case {
    CommandCode code;
    int32_t viewBegin, viewEnd, areaBegin, areaEnd;
    int32_t begin, end;
    int32_t length = 1000;
  } cases[] = {
      {' ', 100, 300, -1, -1, 100, 300},
      {' ', 250, 250, -1, -1, 250, 251},  // an empty view plays one byte
      {' ', 0, -1, -1, -1, 0, 1},         // as does a view ending before it begins (an empty sample's)
      {'a', 0, 1000, 400, 450, 400, 450},
      {'w', 300, 400, 10, 20, 0, 1000},
      // A full store whose view reaches past its end plays up to the end only.
      {' ', 16 * 65536 - 316, 16 * 65536 + 284, -1, -1, 16 * 65536 - 316, 16 * 65536 - 16, 16 * 65536 - 16},
  };
  for (const Case& c : cases) {
    SoundEditor wv({"/X1"});
    wv.LoadPattern(c.length);
    wv.ed.view.ViewBegin = c.viewBegin, wv.ed.view.ViewEnd = c.viewEnd;
    wv.ed.sample.AreaBegin = c.areaBegin, wv.ed.sample.AreaEnd = c.areaEnd;
    wv.ed.view.Pos = 77;
    wv.ed.play.Loop = 0;
    wv.Script(kNoStop);
    PlayCommand(wv.ed.player, c.code);
    EXPECT_TRUE(wv.log == wv.Pattern(c.begin, c.end)) << char(c.code) << " " << wv.log.size();
    EXPECT_EQ(wv.ed.view.Pos, 77);
  }
}

// The key that stops a run goes with the rest of the buffer: 'k' here would
// switch Loop off.
TEST(PlayCommand, TheStoppingKeyIsDiscarded) {
  SoundEditor wv;
  wv.LoadPattern(1000);
  wv.RunScript("key w\nwait 300\nkey k\nstate /dev/null\n");
  EXPECT_EQ(wv.ed.play.Loop, 1);
  EXPECT_TRUE(wv.machine.keyboard.Empty());
  EXPECT_EQ(wv.log.size(), SoundEditor::TicksIn(300, kTimerClockHz / kSpeakerSpeed));
}

TEST(PlayCommand, ALeftClickOnStopEndsTheRun) {
  SoundEditor wv({"/X1"});
  wv.LoadPattern(1000);
  wv.Script("wait 120\nmouse 32 312 1\nmouse 32 312 0\n" + std::string(kNoStop));
  PlayCommand(wv.ed.player, 'w');
  EXPECT_EQ(wv.log.size(), SoundEditor::TicksIn(120, 91));
}

}  // namespace
}  // namespace wv
