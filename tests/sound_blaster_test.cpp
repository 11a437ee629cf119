/*
 * Drives the emulated sound card first through its ports, then through the recorder and the live
 * scope that read samples from it. The later tests plug in an input callback and queue a script of
 * waits and keys before they start Digitize or ShowScope, because those calls return only on a key
 * or, for a recording with Loop off, on a full store. The input is asked once per timer tick, so a
 * count of its calls serves as the clock against which lengths, stored bytes and scope columns are
 * checked.
 */
#include "sound/sound_blaster.h"

#include <gtest/gtest.h>

#include "machine/sound_blaster_dsp.h"
#include "sound/play_commands.h"
#include "sound/playback_engine.h"
#include "tests/sound_fixture.h"
#include "ui/screen.h"
#include "ui/status_panel.h"

namespace wv {
namespace {

using testing::kNoStop;
using testing::SoundEditor;

TEST(SoundBlasterCard, TakesDirectOutputTheTimeConstantAndTheSpeakerSwitch) {
  ProgrammableTimer timer;
  AudioRenderer mix;
  SoundBlasterDsp card(timer, mix);
  std::vector<uint8_t> log;
  testing::LogCalls logged([&](uint8_t b) { log.push_back(b); });
  card.LogTo(logged);
  int reads = 0;
  testing::InputCalls input([&](uint64_t) { return uint8_t(40 + reads++); });
  card.ConnectInput(input);
  EXPECT_FALSE(card.SpeakerIsOn());
  // 0xD1 switches the speaker on, 0x10 plays the byte after it, and 0x40 sets the time constant
  // from the byte after it. The final 0x40 follows 0x10, so it must be played and must leave the
  // constant at 0xB4.
  for (const uint8_t b : {0xD1, 0x10, 0x99, 0x40, 0xB4, 0x10, 0x40}) card.Out(kDspWrite, b);
  EXPECT_TRUE(card.SpeakerIsOn());
  EXPECT_EQ(card.TimeConstant(), 0xB4);
  EXPECT_EQ(log, (std::vector<uint8_t>{0x99, 0x40}));  // a data byte is never a command
  EXPECT_EQ(card.In(kDspReadStatus) & 0x80, 0);
  // 0x20 asks for one input sample. Bit 7 of the read status rises while that byte waits and drops
  // once it is read.
  card.Out(kDspWrite, 0x20);
  EXPECT_EQ(card.In(kDspReadStatus) & 0x80, 0x80);
  EXPECT_EQ(card.In(kDspReadData), 40);
  EXPECT_EQ(card.In(kDspReadStatus) & 0x80, 0);
  card.Out(kDspWrite, 0xD3);
  EXPECT_FALSE(card.SpeakerIsOn());
  EXPECT_EQ(card.In(kDspWrite) & 0x80, 0);
}

TEST(Digitizer, ProgramsTheTimeConstantOfTheSpeed) {
  struct Case {
    uint16_t speed;
    uint8_t constant;
  } cases[] = {{13000, 180}, {1000, 24}, {60999, 241}, {62798, 241}, {62799, 255}, {65535, 255}};
  for (const Case& c : cases) {
    SoundEditor wv;
    wv.HearInput([](uint64_t) { return uint8_t(128); });
    wv.ed.sample.Speed = c.speed;
    wv.Script("wait 5\nkey x\n");
    Digitize(wv.ed.player);
    EXPECT_EQ(wv.machine.sound.soundBlaster.TimeConstant(), c.constant) << c.speed;
    EXPECT_EQ(wv.ed.sample.Speed, c.speed);
  }
}

// One input sample per tick into the store from offset 0; Edit Len is the
// last position seen, a few bytes short of what was taken.
TEST(Digitizer, RecordsTheInputUntilAKeyAndMakesItTheSample) {
  for (const int16_t device : {1, 2}) {
    SoundEditor wv;
    wv.ed.play.OutputDevice = OutputDeviceCode(device);
    wv.ed.play.Loop = 0;
    wv.ed.view.Pos = 55;
    // This area lies inside what will be recorded, so it must survive, as must Pos.
    wv.ed.sample.AreaBegin = 10, wv.ed.sample.AreaEnd = 20;
    uint32_t reads = 0;
    wv.HearInput([&](uint64_t) { return uint8_t(reads++ * 3); });
    wv.Script("wait 400\nkey x\n");
    Digitize(wv.ed.player);
    const uint64_t ticks = SoundEditor::TicksIn(400, 91);
    EXPECT_EQ(reads, ticks);
    EXPECT_LE(wv.ed.sample.EditLen, int32_t(ticks));
    // Behind by at most the ticks of one poll.
    EXPECT_GT(wv.ed.sample.EditLen, int32_t(ticks - SoundEditor::TicksIn(1, 91)) - 1);
    EXPECT_EQ(wv.ed.view.ViewBegin, 0);
    EXPECT_EQ(wv.ed.sample.EditFree, wv.ed.sample.StoreCapacity - wv.ed.sample.EditLen);
    // The ramp wraps as a byte, so offset 86 holds 258 - 256 = 2. Bytes past Edit Len but already
    // taken are checked too.
    for (uint32_t i = 0; i < reads; ++i) ASSERT_EQ(ReadByte(wv.ed.sample, int32_t(i)), uint8_t(i * 3)) << i;
    EXPECT_EQ(ReadByte(wv.ed.sample, int32_t(reads)), 128);  // the rest of the store is silence
    EXPECT_TRUE(wv.machine.sound.soundBlaster.SpeakerIsOn());
    EXPECT_EQ(wv.ed.view.Pos, 55);
    EXPECT_EQ(wv.ed.sample.AreaBegin, 10);
    EXPECT_TRUE(wv.machine.keyboard.Empty());
    EXPECT_FALSE(wv.machine.timer.HandlerInstalled());
  }
}

// Loop off: the store fills and the recording ends by itself; loop on: it
// wraps to offset 0 and goes on over the oldest bytes.
TEST(Digitizer, FillsTheStoreOnceOrWrapsWithLoop) {
  for (const int16_t loop : {0, 1}) {
    SoundEditor wv;
    wv.ed.play.Loop = loop;
    wv.ed.sample.Speed = 60999;
    uint32_t reads = 0;
    // Counting modulo 251 makes the passes differ: with a plain byte counter and a capacity
    // divisible by 256, an overwritten offset would look the same as an old one.
    wv.HearInput([&](uint64_t) { return uint8_t(reads++ % 251); });
    wv.Script(loop ? "wait 20000\nkey x\n" : kNoStop);
    Digitize(wv.ed.player);
    const int32_t capacity = wv.ed.sample.StoreCapacity;
    // Edit Len may lag by the ticks of one poll, plus one.
    const int32_t slack = int32_t(SoundEditor::TicksIn(1, DivisorFor(60999))) + 1;
    if (!loop) {
      EXPECT_EQ(reads, uint32_t(capacity));
      EXPECT_LT(wv.ed.sample.EditLen, capacity);
      EXPECT_GT(wv.ed.sample.EditLen, capacity - slack);
      EXPECT_EQ(wv.ed.sample.EditFree, capacity - wv.ed.sample.EditLen);
      continue;
    }
    // Holds for exactly one wrap, so the scripted wait must outlast one full store but not two.
    const uint32_t wrapped = reads - uint32_t(capacity);
    EXPECT_LE(wv.ed.sample.EditLen, int32_t(wrapped));
    EXPECT_GT(wv.ed.sample.EditLen, int32_t(wrapped) - slack);
    EXPECT_EQ(ReadByte(wv.ed.sample, 0), uint8_t(capacity % 251));
    EXPECT_EQ(ReadByte(wv.ed.sample, int32_t(wrapped) + 5),
              uint8_t((wrapped + 5) % 251));  // from the first pass
  }
}

// The key is already due when recording starts. With a length of 0 the old area 100 to 200 has
// nothing to cover, so both ends become -1.
TEST(Digitizer, AStopBeforeAnyPositionLeavesAnEmptySampleAndNoAreaBeyondIt) {
  SoundEditor wv;
  wv.ed.sample.AreaBegin = 100, wv.ed.sample.AreaEnd = 200;
  wv.HearInput([](uint64_t) { return uint8_t(0); });
  wv.Script("key x\n");
  Digitize(wv.ed.player);
  EXPECT_EQ(wv.ed.sample.EditLen, 0);
  EXPECT_EQ(wv.ed.sample.EditFree, wv.ed.sample.StoreCapacity);
  EXPECT_EQ(wv.ed.sample.AreaBegin, -1);
  EXPECT_EQ(wv.ed.sample.AreaEnd, -1);
}

TEST(Digitizer, WithoutAnInputHearsSilenceAndSaysSoOnce) {
  SoundEditor wv;
  ::testing::internal::CaptureStderr();
  for (int run = 0; run < 2; ++run) {
    // The first run has moved the clock on, so the second script is timed from the present.
    wv.ScriptFromNow("wait 50\nkey x\n");
    Digitize(wv.ed.player);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), kNoInputWarning);
  // Keeps the loop below from passing on an empty recording.
  ASSERT_GT(wv.ed.sample.EditLen, 100);
  for (int32_t i = 0; i < wv.ed.sample.EditLen; ++i) ASSERT_EQ(ReadByte(wv.ed.sample, i), 128);
}

// The scope's trace at tick k, read from the screen while it runs.
struct ScopeWatch {
  int tick = 0;
  std::vector<uint8_t> row64, rowLevel;  // colours of the 256 columns
};

TEST(Scope, FirstSweepErasesTheLineThenASteadyInputIsASteadyLine) {
  SoundEditor wv;
  constexpr uint8_t kInput = 200;
  // A sample is drawn at a quarter of its value below row 64: 200 gives row 64 + 50 = 114.
  constexpr int kLevelRow = 64 + (kInput >> 2);
  std::vector<ScopeWatch> seen;
  int reads = 0;
  wv.HearInput([&](uint64_t) {
    // Call 101 sees 100 plotted ticks, less than one sweep; call 600 sees 599, more than two
    // sweeps.
    ++reads;
    // Taken before this tick plots: the screen shows the ticks before it.
    if (reads == 101 || reads == 600) {
      ScopeWatch w{reads - 1, {}, {}};
      for (int x = 192; x < 448; ++x) {
        w.row64.push_back(wv.Pixel(x, 64));
        w.rowLevel.push_back(wv.Pixel(x, kLevelRow));
      }
      seen.push_back(w);
    }
    return kInput;
  });
  wv.Script("wait 100\nkey x\n");
  ShowScope(wv.ed.player);
  ASSERT_EQ(seen.size(), 2u);
  const ScopeWatch& early = seen[0];  // columns 1..100 swept once
  for (int c = 0; c < 256; ++c) {
    // The column advances before it plots, so the first tick lands in column 1 and column 0 waits
    // until tick 256.
    const bool swept = c >= 1 && c <= 100;
    EXPECT_EQ(early.row64[size_t(c)], swept ? 0 : 10) << c;
    EXPECT_EQ(early.rowLevel[size_t(c)], swept ? 10 : 0) << c;
  }
  // Later sweeps erase and redraw the same pixel. Erasing after drawing would leave these columns
  // dark.
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(seen[1].row64[size_t(c)], 0) << c;
    EXPECT_EQ(seen[1].rowLevel[size_t(c)], 10) << c;
  }
  EXPECT_EQ(wv.ed.player.soundBlaster.scopeColumn, uint8_t(reads));
}

TEST(Scope, IgnoresTheMouseEndsOnAKeyAndLeavesTheCardsSpeakerOff) {
  SoundEditor wv({"/S"});
  wv.LoadPattern(5000);
  wv.ed.view.ViewBegin = 100, wv.ed.view.ViewEnd = 900;
  RefreshScreen(wv.ed.ui, kRefreshWaveform);
  // Read back after the refresh, so the later check does not rely on 900 having been kept.
  const int32_t viewEnd = wv.ed.view.ViewEnd;
  int reads = 0;
  wv.HearInput([&](uint64_t) { return uint8_t(++reads); });
  wv.Script("wait 30\nmouse 300 100 1\nmouse 300 100 0\nwait 30\nkey x\n");
  ShowScope(wv.ed.player);
  // Both waits of 30 count in full, so the click between them neither ended the scope nor took
  // ticks.
  EXPECT_EQ(uint64_t(reads), SoundEditor::TicksIn(60, 91));
  // The scope leaves the whole store as the sample, while the loaded bytes and the view stay as
  // they were.
  EXPECT_EQ(wv.ed.sample.EditLen, wv.ed.sample.StoreCapacity);
  EXPECT_EQ(wv.ed.sample.EditFree, 0);
  EXPECT_EQ(wv.ed.view.ViewBegin, 100);
  EXPECT_EQ(wv.ed.view.ViewEnd, viewEnd);
  EXPECT_EQ(wv.ed.sample.store.mappedPage, -1);
  EXPECT_EQ(ReadByte(wv.ed.sample, 1234), testing::PatternByte(1234));
  EXPECT_FALSE(wv.machine.sound.soundBlaster.SpeakerIsOn());
  EXPECT_FALSE(wv.machine.timer.HandlerInstalled());
  EXPECT_TRUE(wv.machine.keyboard.Empty());
  // The next use goes on from the column where this one stopped.
  const uint8_t column = wv.ed.player.soundBlaster.scopeColumn;
  EXPECT_EQ(column, uint8_t(reads));
  wv.ScriptFromNow("wait 10\nkey x\n");
  ShowScope(wv.ed.player);
  EXPECT_EQ(wv.ed.player.soundBlaster.scopeColumn, uint8_t(reads));
  // Rules out a restart from column 0. It can tell the difference only because the first run's
  // tick count is not a multiple of 256.
  EXPECT_NE(wv.ed.player.soundBlaster.scopeColumn, uint8_t(SoundEditor::TicksIn(10, 91)));
  wv.RunScript("key CTRL-R\n");
  EXPECT_TRUE(wv.machine.sound.soundBlaster.SpeakerIsOn());
}

}  // namespace
}  // namespace wv
