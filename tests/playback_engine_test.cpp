#include "sound/playback_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "document/sample_store.h"
#include "machine/audio_renderer.h"
#include "machine/timer.h"
#include "sound/play_commands.h"
#include "tests/sound_fixture.h"

namespace wv {
namespace {

using testing::kNoStop;
using testing::PatternByte;
using testing::SoundEditor;

TEST(Timer, TicksEveryDivisorPeriodsWithoutDrift) {
  for (const uint32_t divisor : {1u, 19u, 58u, 91u, 65535u}) {
    ProgrammableTimer timer;
    std::vector<uint64_t> moments;
    timer.interrupt8 = [&] { moments.push_back(timer.Now()); };
    timer.WriteControl(0x36);
    timer.WriteCounter(0, uint8_t(divisor));
    timer.WriteCounter(0, uint8_t(divisor >> 8));
    // Caught up in uneven steps, as polls do.
    for (uint64_t t = 0; t <= 10 * uint64_t(kTimerClockHz) / 91; t += 997) timer.RunUntil(t);
    const uint64_t end = timer.Now();
    ASSERT_EQ(moments.size(), end / divisor) << "divisor " << divisor;
    for (size_t i = 0; i < moments.size(); ++i) ASSERT_EQ(moments[i], (i + 1) * divisor);
  }
}

TEST(Timer, CountZeroIsTheStandardRateAndTicksNobodyHearsAreSkipped) {
  ProgrammableTimer timer;
  timer.WriteControl(0x36);
  timer.WriteCounter(0, 1);
  timer.WriteCounter(0, 0);
  timer.RunUntil(uint64_t(kTimerClockHz) * 3600);  // an hour at divisor 1, with no handler
  EXPECT_EQ(timer.Channel0Divisor(), 1u);
  timer.WriteControl(0x36);
  timer.WriteCounter(0, 0);
  timer.WriteCounter(0, 0);
  EXPECT_EQ(timer.Channel0Divisor(), 65536u);
}

// Output sample k is the sound at k / rate: the resampler's delay is not
// heard as a shift, only as a little sound still to come.
TEST(Renderer, KeepsTimeAtTheCardRate) {
  for (const uint32_t rate : {44100u, 48000u, 22050u}) {
    AudioRenderer renderer;
    std::vector<int16_t> pcm;
    renderer.Open(rate, [&](const int16_t* s, size_t n) { pcm.insert(pcm.end(), s, s + n); });
    // A square wave on the Covox: full up for 1/200 s, full down for 1/200 s.
    for (uint64_t i = 0; i < 400; ++i)
      renderer.SetLevel(AudioRenderer::kCovox, i * kTimerClockHz / 400, i % 2 ? -1.0f : 1.0f);
    renderer.RenderUntil(kTimerClockHz);
    EXPECT_LE(pcm.size(), rate);
    EXPECT_GE(pcm.size(), rate - rate / 40) << "held back no more than 25 ms";
    renderer.RenderUntil(2 * kTimerClockHz);
    ASSERT_GE(pcm.size(), 2 * rate - rate / 40);
    std::vector<double> crossings;
    // The edges between the 400 half periods.
    for (size_t i = rate / 800; i < rate; ++i)
      if ((pcm[i - 1] < 0) != (pcm[i] < 0))
        crossings.push_back(double(i) - pcm[i] / double(pcm[i] - pcm[i - 1]));
    ASSERT_EQ(crossings.size(), 399u) << rate;
    for (size_t k = 0; k < crossings.size(); ++k)
      ASSERT_NEAR(crossings[k], double(k + 1) * rate / 400, 0.5) << rate << " edge " << k + 1;
  }
}

constexpr uint64_t kBurstHalfPeriod = kTimerClockHz / 400;

// Rendered as the window renders, a little at a time: a square of about
// 200 Hz on the Covox for 1/20 s from `start`, then until `end`.
std::vector<int16_t> BurstFrom(uint32_t rate, uint64_t start, uint64_t end) {
  AudioRenderer renderer;
  std::vector<int16_t> pcm;
  renderer.Open(rate, [&](const int16_t* s, size_t n) { pcm.insert(pcm.end(), s, s + n); });
  constexpr uint64_t kStep = kTimerClockHz / 100;
  constexpr uint64_t kHalfPeriod = kBurstHalfPeriod;
  uint64_t rendered = 0;
  const auto renderUntil = [&](uint64_t to) {
    for (; rendered + kStep < to; rendered += kStep) renderer.RenderUntil(rendered + kStep);
  };
  for (uint64_t i = 0; i <= 20; ++i) {
    renderUntil(start + i * kHalfPeriod);
    renderer.SetLevel(AudioRenderer::kCovox, start + i * kHalfPeriod, i == 20 ? 0.0f : i % 2 ? -0.8f : 0.8f);
  }
  renderUntil(end);
  renderer.RenderUntil(end);
  return pcm;
}

// A long silence costs the renderer next to nothing, and what follows it is
// what would have followed a short one, at its own moment: the square's
// edges and its lead-in, to the sample.
TEST(Renderer, ASoundAfterALongSilenceIsTheSoundAfterAShortOne) {
  constexpr uint64_t kShort = kTimerClockHz / 50;  // too short to settle
  for (const uint32_t rate : {44100u, 48000u, 22050u}) {
    const std::vector<int16_t> soon = BurstFrom(rate, kShort, kShort + kTimerClockHz);
    for (const uint64_t seconds : {1u, 7u}) {
      const std::vector<int16_t> late =
          BurstFrom(rate, kShort + seconds * kTimerClockHz, kShort + (seconds + 1) * kTimerClockHz);
      const size_t shift = seconds * rate;
      // Both are rendered to the end of the burst's decay (what is still in
      // the resampler differs by how it was fed).
      const size_t compared = rate / 2;
      ASSERT_GE(soon.size(), compared);
      ASSERT_GE(late.size(), compared + shift);
      // Dithered until it settles, then silent until the short silence's
      // moment.
      for (size_t i = rate / 10; i < shift; ++i)
        ASSERT_EQ(late[i], 0) << rate << " at " << i << " of the silence";
      // The dither differs by the silence's own: up to 2 steps of 16 bits.
      for (size_t i = 0; i < compared; ++i)
        ASSERT_NEAR(late[i + shift], soon[i], 2) << rate << " Hz, " << seconds << " s late, sample " << i;
    }
  }
}

// However long the silence, in periods that make no whole number of
// samples, the next sound's edges fall at their moments.
TEST(Renderer, ASoundAfterAnyLongSilenceKeepsItsTime) {
  for (const uint32_t rate : {44100u, 48000u}) {
    for (const uint64_t start : {uint64_t(kTimerClockHz) + 777, 3 * uint64_t(kTimerClockHz) + 59658}) {
      const std::vector<int16_t> pcm = BurstFrom(rate, start, start + kTimerClockHz);
      const double startSample = double(start) * rate / kTimerClockHz;
      std::vector<double> crossings;
      for (size_t i = size_t(startSample) + rate / 800; i < size_t(startSample) + rate / 20; ++i)
        if ((pcm[i - 1] < 0) != (pcm[i] < 0))
          crossings.push_back(double(i) - pcm[i] / double(pcm[i] - pcm[i - 1]));
      ASSERT_EQ(crossings.size(), 19u) << rate << " from " << start;
      // A quarter of a sample: the burst's own edges land within a sixth.
      for (size_t k = 0; k < crossings.size(); ++k)
        ASSERT_NEAR(crossings[k], double(start + (k + 1) * kBurstHalfPeriod) * rate / kTimerClockHz, 0.25)
            << rate << " edge " << k + 1;
    }
  }
}

TEST(PulseTable, RunsFromFiftyDownToOneInStepsOfFiveOrSix) {
  const auto& table = PlaybackEngine{}.pulseTable;
  for (int s = 0; s < 256; ++s) EXPECT_EQ(table[size_t(s)], int(std::lround(50 - 49.0 * s / 255))) << s;
  EXPECT_EQ(table[0], 50);
  EXPECT_EQ(table[2], 50);
  EXPECT_EQ(table[3], 49);
  EXPECT_EQ(table[252], 2);
  EXPECT_EQ(table[253], 1);
  EXPECT_EQ(table[255], 1);
  for (int value = 49; value >= 2; --value) {
    const auto count = std::count(table.begin(), table.end(), value);
    EXPECT_TRUE(count == 5 || count == 6) << value << " holds for " << count;
  }
}

// Every pass covers exactly the region, in offset order, across page and EMS
// page boundaries, on both DACs.
TEST(PlaybackEngine, ARegionPlaysExactlyItsBytesInOrderAcrossPages) {
  struct Case {
    std::vector<std::string> args;
    int16_t device;
    int32_t begin, length;
  } cases[] = {
      {{"/X1"}, 0, 0, 65536},
      {{"/X1"}, 0, 0, 131072},
      {{"/S"}, 3, 65536, 131072},
      {{"/X1"}, 0, 3 * 65536 - 777, 5000},           // conventional pages
      {{"/X1", "/E"}, 0, 16 * 65536 - 1500, 70000},  // into EMS, then EMS to EMS
      {{"/S", "/E"}, 3, 18 * 65536 - 3, 10},
  };
  for (const Case& c : cases) {
    SoundEditor wv(c.args);
    wv.LoadPattern(c.begin + c.length + 100);
    wv.ed.sample.AreaBegin = c.begin, wv.ed.sample.AreaEnd = c.begin + c.length;
    wv.ed.play.Loop = 0;
    wv.ed.play.OutputDevice = OutputDeviceCode(c.device);
    wv.Script(kNoStop);
    PlayCommand(wv.ed.player, 'a');
    EXPECT_TRUE(wv.log == wv.Pattern(c.begin, c.begin + c.length))
        << "region " << c.begin << "+" << c.length << ": " << wv.log.size() << " bytes played";
    EXPECT_EQ(wv.ed.sample.store.mappedPage, -1);
    EXPECT_FALSE(wv.machine.timer.HandlerInstalled());
    EXPECT_EQ(wv.machine.timer.Channel0Divisor(), 65536u);
  }
}

TEST(PlaybackEngine, TheTimerTicksAtTheSpeedDivisor) {
  SoundEditor wv({"/X1"});
  wv.LoadPattern(100);
  wv.ed.play.Loop = 0;
  std::vector<uint32_t> divisors;
  wv.LogDevices([&](uint8_t) { divisors.push_back(wv.machine.timer.Channel0Divisor()); });
  wv.Script(kNoStop);
  PlayCommand(wv.ed.player, 'w');
  ASSERT_EQ(divisors.size(), 100u);
  EXPECT_EQ(divisors.front(), 91u);  // Speed 13000
  EXPECT_EQ(DivisorFor(13000), 91);
}

// The handler's flags as the keyboard and the mouse drive them.
TEST(PlaybackEngine, TheFirstKeyEventOnlyDisarmsTheNextStopsAndTheKeyStillArrives) {
  SoundEditor wv;
  wv.Script(kNoStop);
  int previousHook = 0;
  wv.machine.keyboard.interruptHook = [&] { ++previousHook; };
  InstallHandler(wv.ed.player, HandlerCovox);
  EXPECT_EQ(wv.ed.player.engine.activeFlag, 0);
  StartOutput(wv.ed.player, 0, 0, 91, 1000, PlayLoop);
  PlaybackEngine& e = wv.ed.player.engine;
  ASSERT_EQ(e.activeFlag, 1);
  wv.machine.keyboard.KeyUp();  // the release of the key that started the run
  EXPECT_EQ(e.activeFlag, 1);
  EXPECT_EQ(e.armedFlag, 0);
  EXPECT_FALSE(e.keyFlag);
  wv.machine.keyboard.KeyDown('x', 0x2D);
  EXPECT_EQ(e.activeFlag, 0);
  EXPECT_TRUE(e.keyFlag);
  EXPECT_EQ(PlayPosition(wv.ed.player), -1);
  EXPECT_FALSE(wv.machine.keyboard.Empty());
  EXPECT_EQ(previousHook, 2);
  RemoveHandler(wv.ed.player);
  wv.machine.keyboard.KeyUp();
  EXPECT_EQ(previousHook, 3);  // the previous hook is back in place
}

TEST(PlaybackEngine, ALeftPressStopsAtOnceARightPressDoesNot) {
  SoundEditor wv;
  InstallHandler(wv.ed.player, HandlerSpeaker);
  StartOutput(wv.ed.player, 0, 0, 58, 1000, PlayLoop);
  wv.machine.mouse.Buttons(2);
  EXPECT_EQ(wv.ed.player.engine.activeFlag, 1);
  EXPECT_EQ(wv.ed.player.engine.armedFlag, 1);
  wv.machine.mouse.Buttons(3);
  EXPECT_EQ(wv.ed.player.engine.activeFlag, 0);
  EXPECT_EQ(wv.ed.player.engine.armedFlag, 0);
  RemoveHandler(wv.ed.player);
  wv.machine.mouse.Buttons(0);
  InstallHandler(wv.ed.player, HandlerCovox);
  RemoveHandler(wv.ed.player);
  wv.machine.mouse.Buttons(1);  // the stop routine is gone with the handler
}

TEST(PlaybackEngine, AKeyPressAndReleaseStopsALoopAfterItsTime) {
  SoundEditor wv({"/X1"});
  wv.LoadPattern(1000);
  wv.Script("wait 250\nkey x\n");
  PlayCommand(wv.ed.player, 'w');  // Loop is on
  const uint64_t ticks = SoundEditor::TicksIn(250, 91);
  ASSERT_EQ(wv.log.size(), ticks);
  for (size_t i = 0; i < wv.log.size(); ++i) ASSERT_EQ(wv.log[i], PatternByte(int32_t(i % 1000))) << i;
  EXPECT_TRUE(wv.machine.keyboard.Empty());
}

// The speaker covers stepWhole.stepFraction bytes a tick; a pass ends on
// the tick at which the bytes covered reach or pass the region.
TEST(PlaybackEngine, TheSpeakerStepsThroughTheRegionAtItsOwnRate) {
  struct Case {
    uint16_t speed, whole, fraction;
  } cases[] = {{13000, 0, 42126}, {20224, 1, 0}, {40000, 1, 64084}, {60999, 3, 1059}};
  constexpr int32_t kLength = 5001;
  for (const Case& c : cases) {
    SoundEditor wv;
    wv.LoadPattern(kLength);
    wv.ed.play.Loop = 0;
    wv.ed.sample.Speed = c.speed;
    std::vector<uint32_t> divisors;
    wv.LogDevices([&](uint8_t b) {
      wv.log.push_back(b);
      divisors.push_back(wv.machine.timer.Channel0Divisor());
    });
    wv.Script(kNoStop);
    PlayCommand(wv.ed.player, 'w');
    EXPECT_EQ(wv.ed.player.engine.stepWhole, c.whole) << c.speed;
    EXPECT_EQ(wv.ed.player.engine.stepFraction, c.fraction) << c.speed;
    EXPECT_EQ(wv.ed.sample.Speed, c.speed);
    std::vector<uint8_t> expected;
    const uint64_t step = uint64_t(c.speed) * 65536 / kSpeakerSpeed;
    for (uint64_t k = 0; (k * step) >> 16 < uint64_t(kLength); ++k)
      expected.push_back(wv.ed.player.engine.pulseTable[PatternByte(int32_t((k * step) >> 16))]);
    EXPECT_TRUE(wv.log == expected) << c.speed << ": " << wv.log.size() << " ticks, " << expected.size()
                                    << " expected";
    ASSERT_FALSE(divisors.empty());
    EXPECT_EQ(divisors.front(), 58u);
  }
}

TEST(PlaybackEngine, StartUpLeavesTheEngineActiveWithNoHandlerAndNoTimePassing) {
  SoundEditor wv;
  EXPECT_EQ(wv.ed.player.engine.activeFlag, 1);
  EXPECT_EQ(wv.ed.player.engine.armedFlag, 1);
  EXPECT_EQ(wv.machine.timer.Channel0Divisor(), 1u);
  EXPECT_FALSE(wv.machine.timer.HandlerInstalled());
  const uint64_t before = wv.frontEnd.NowMicros();
  wv.frontEnd.PollInput();
  EXPECT_EQ(wv.frontEnd.NowMicros(), before);
}

// The loop test: the last 20000 bytes of the area, then the area over and
// over; a lead-in that would begin before the sample begins at offset 0.
TEST(PlaybackEngine, TheLoopTestPlaysTheLeadInThenTheAreaRepeatedly) {
  struct Case {
    int32_t begin, end, leadInFrom;
  } cases[] = {
      {10000, 30000, 10000},  // exactly 20000 bytes: the lead-in is the whole area
      {10000, 50000, 30000},
      {5000, 15000, 0},       // would begin at -5000
      {30000, 35000, 15000},  // shorter than the lead-in: it passes the area's start
  };
  for (const Case& c : cases) {
    SoundEditor wv({"/X1"});
    wv.LoadPattern(60000);
    wv.ed.sample.AreaBegin = c.begin, wv.ed.sample.AreaEnd = c.end;
    wv.ed.play.Loop = 0;
    wv.Script("wait 8000\nkey x\n");
    PlayCommand(wv.ed.player, 'e');
    EXPECT_EQ(wv.ed.play.Loop, 1);
    std::vector<uint8_t> expected = wv.Pattern(c.leadInFrom, c.end);
    while (expected.size() < wv.log.size()) {
      const auto area = wv.Pattern(c.begin, c.end);
      expected.insert(expected.end(), area.begin(), area.end());
    }
    expected.resize(wv.log.size());
    EXPECT_EQ(wv.log.size(), SoundEditor::TicksIn(8000, 91)) << c.begin;
    EXPECT_TRUE(wv.log == expected) << c.begin << "-" << c.end;
  }
}

// What a ping-pong run of the region [begin, end) plays, count bytes of it,
// after a lead-in from `from` up to the region's end (from = begin: none):
// back from the last byte but one down to the second, then forward from the
// first to the last, and so on.
std::vector<uint8_t> PingPongPattern(int32_t from, int32_t begin, int32_t end, size_t count) {
  std::vector<uint8_t> bytes;
  for (int32_t p = from; p < end; ++p) bytes.push_back(PatternByte(p));
  while (bytes.size() < count) {
    for (int32_t p = end - 2; p > begin; --p) bytes.push_back(PatternByte(p));
    for (int32_t p = begin; p < end; ++p) bytes.push_back(PatternByte(p));
  }
  bytes.resize(count);
  return bytes;
}

// The area played with Loop on, and the loop test, turn at the area's ends
// when its loop type is ping-pong: each end byte once, across page and EMS
// page boundaries both ways, on both DACs.
TEST(PlaybackEngine, APingPongAreaPlaysForwardThenBack) {
  struct Case {
    std::vector<std::string> args;
    OutputDeviceCode device;
    CommandCode key;
    int32_t begin, end, leadInFrom;
  } cases[] = {
      {{"/X1"}, kDeviceCovox, 'a', 1000, 1010, 1000},
      {{"/X1"}, kDeviceCovox, 'a', 5000, 5001, 5000},  // one byte over and over
      {{"/X1"}, kDeviceCovox, 'a', 5000, 5002, 5000},
      {{"/X1"}, kDeviceCovox, 'a', 5000, 5003, 5000},
      {{"/X1"}, kDeviceCovox, 'a', 65536 - 700, 65536 + 800, 65536 - 700},
      {{"/S", "/E"}, kDeviceSoundBlaster, 'a', 17 * 65536 - 1500, 17 * 65536 + 1500, 17 * 65536 - 1500},
      {{"/X1"}, kDeviceCovox, 'e', 10000, 15000, 0},  // the lead-in from the sample's start
      {{"/X1"}, kDeviceCovox, 'e', 30000, 35000, 15000},
      {{"/X1"}, kDeviceCovox, 'e', 10000, 50000, 30000},  // the lead-in within the area
      {{"/S", "/E"}, kDeviceSoundBlaster, 'e', 16 * 65536 - 3, 16 * 65536 + 3, 16 * 65536 + 3 - 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, char(c.key)) + " " + std::to_string(c.begin) + "-" + std::to_string(c.end));
    SoundEditor wv(c.args);
    wv.LoadPattern(c.end + 100);
    wv.ed.sample.AreaBegin = c.begin, wv.ed.sample.AreaEnd = c.end;
    wv.ed.sample.loopType = LoopType::PingPong;
    wv.ed.play.OutputDevice = c.device;
    wv.Script("wait 16000\nkey x\n");
    PlayCommand(wv.ed.player, c.key);
    const size_t roundTrip = size_t(std::max(2 * (c.end - c.begin) - 2, 1));
    ASSERT_GT(wv.log.size(), size_t(c.end - c.leadInFrom) + 2 * roundTrip);
    EXPECT_TRUE(wv.log == PingPongPattern(c.leadInFrom, c.begin, c.end, wv.log.size()));
  }
}

// Only the area loops as its type says: the view and the whole sample, and
// the area with Loop off, play as they always did.
TEST(PlaybackEngine, APingPongAreaLeavesEveryOtherRunForward) {
  struct Case {
    CommandCode key;
    int16_t loop;
    int32_t begin, end;  // what is played
  } cases[] = {{'w', 1, 0, 1000}, {' ', 1, 0, 1000}, {'a', 0, 200, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, char(c.key)));
    SoundEditor wv({"/X1"});
    wv.LoadPattern(1000);
    wv.ed.sample.AreaBegin = 200, wv.ed.sample.AreaEnd = 300;
    wv.ed.sample.loopType = LoopType::PingPong;
    wv.ed.play.Loop = c.loop;
    wv.Script("wait 250\nkey x\n");
    PlayCommand(wv.ed.player, c.key);
    std::vector<uint8_t> expected;
    while (expected.size() < (c.loop ? wv.log.size() : 1)) {
      const std::vector<uint8_t> pass = wv.Pattern(c.begin, c.end);
      expected.insert(expected.end(), pass.begin(), pass.end());
    }
    if (c.loop) expected.resize(wv.log.size());
    EXPECT_TRUE(wv.log == expected) << wv.log.size() << " bytes played";
  }
}

// The speaker covers several bytes in some ticks: a step that would pass an
// end of a ping-pong area turns there, as a forward loop's pass restarts at
// the area's start.
TEST(PlaybackEngine, TheSpeakerTurnsAPingPongAreaAtItsEnds) {
  for (const uint16_t speed : {uint16_t(40000), uint16_t(60999)}) {
    SCOPED_TRACE(speed);
    constexpr int32_t kBegin = 65536 - 300, kEnd = 65536 + 301;
    SoundEditor wv;
    wv.LoadPattern(kEnd + 100);
    wv.ed.sample.AreaBegin = kBegin, wv.ed.sample.AreaEnd = kEnd;
    wv.ed.sample.loopType = LoopType::PingPong;
    wv.ed.sample.Speed = speed;
    wv.Script("wait 300\nkey x\n");
    PlayCommand(wv.ed.player, 'a');
    // Tick k covers the bytes the 16.16 step reaches in it.
    const uint64_t step = uint64_t(speed) * 65536 / kSpeakerSpeed;
    std::vector<uint8_t> expected;
    int32_t p = kBegin;
    bool back = false;
    int turns = 0;
    for (uint64_t k = 0; expected.size() < wv.log.size(); ++k) {
      expected.push_back(wv.ed.player.engine.pulseTable[PatternByte(p)]);
      const int32_t n = int32_t(((k + 1) * step >> 16) - (k * step >> 16));
      if (!back && p + n >= kEnd) {
        back = true, p = kEnd - 2, ++turns;
      } else if (back && p - n <= kBegin) {
        back = false, p = kBegin;
      } else {
        p = back ? p - n : p + n;
      }
    }
    ASSERT_GE(turns, 4);
    EXPECT_TRUE(wv.log == expected) << wv.log.size() << " ticks";
  }
}

// On its way back too, the position the run reports, which the marker
// shows, is that of the byte it plays next: one beside the byte just played.
TEST(PlaybackEngine, APingPongRunReportsWhereItIsOnTheWayBack) {
  constexpr int32_t kBegin = 70000, kLength = 200;
  SoundEditor wv({"/X1"});
  wv.LoadPattern(kBegin + kLength);
  for (int32_t i = 0; i < kLength; ++i) WriteByte(wv.ed.sample, kBegin + i, uint8_t(i));
  wv.Script(kNoStop);
  InstallHandler(wv.ed.player, HandlerCovox);
  FastReadByte(wv.ed.sample, kBegin);
  StartOutput(wv.ed.player, wv.ed.sample.store.mappedPage, uint16_t(kBegin), 91, kLength, PlayLoop, true);
  int forward = 0, back = 0;
  for (int poll = 0; poll < 300; ++poll) {
    const int32_t q = PlayPosition(wv.ed.player);
    ASSERT_FALSE(wv.log.empty());
    const int32_t played = wv.log.back();
    ASSERT_EQ(std::abs(q - played), 1) << "poll " << poll;
    (q > played ? forward : back) += 1;
  }
  RemoveHandler(wv.ed.player);
  EXPECT_GT(forward, 50);
  EXPECT_GT(back, 50);
}

TEST(PlaybackEngine, TheLoopTestWithoutAnAreaDoesNothing) {
  SoundEditor wv;
  wv.LoadPattern(1000);
  wv.ed.play.Loop = 0;
  wv.Script(kNoStop);
  PlayCommand(wv.ed.player, 'e');
  PlayCommand(wv.ed.player, 'a');
  EXPECT_EQ(wv.ed.play.Loop, 0);
  EXPECT_TRUE(wv.log.empty());
  EXPECT_FALSE(wv.machine.timer.HandlerInstalled());
}

}  // namespace
}  // namespace wv
