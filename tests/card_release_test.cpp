// The card let go while quiet and taken again for the next sound, with the
// card clock keeping on through it; SDL's disk driver is the card.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "frontends/sdl/card_clock.h"
#include "frontends/sdl/sdl_audio.h"
#include "machine/machine.h"
#include "testing/scratch_directory.h"
#include "tests/editor_fixture.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kQuietMicros = 300000;
constexpr uint8_t kTimerMode3Channel0 = 0x36;
constexpr uint32_t kDivisor = 91;
constexpr uint8_t kLow = 64, kHigh = 192;
constexpr int kInputRate = 48000;

class SdlCardRelease : public ::testing::Test {
 protected:
  // realTime false: the disk driver writes as fast as it is served.
  void UseDiskDriver(bool realTime) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", Out().c_str(), 1);
    setenv("SDL_DISKAUDIOFILEIN", (dir / "in.raw").c_str(), 1);
    if (!realTime) setenv("SDL_DISKAUDIODELAY", "0", 1);
    dir.WriteFile("in.raw", std::string(kInputRate, char(1)));
  }
  void TearDown() override {
    for (const char* name :
         {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIOFILEIN", "SDL_DISKAUDIODELAY"})
      unsetenv(name);
  }
  fs::path Out() const { return dir.Path() / "out.raw"; }
  uintmax_t OutSize() const { return fs::exists(Out()) ? fs::file_size(Out()) : 0; }

  uint64_t WallMicros() const {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - openedAt)
            .count());
  }
  // The front end's poll, once a millisecond for `millis`, or until `done`;
  // what is heard is read at every poll and must never go back.
  template <typename Done>
  void Poll(int millis, Done done) {
    for (int i = 0; i < millis && !done(); ++i) {
      clock.CatchUp(WallMicros());
      const uint64_t heard = clock.HeardAt();
      EXPECT_GE(heard, lastHeard) << "what is heard went back";
      lastHeard = heard;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void Poll(int millis) {
    Poll(millis, [] { return false; });
  }
  // A run's handler: a square wave on the printer port's DAC.
  void StartRun() {
    ProgrammableTimer& timer = wv.machine.timer;
    timer.interrupt8 = [this] {
      wv.machine.sound.covox.Out(kPrinterDataPort, (high = !high) ? kHigh : kLow);
    };
    timer.WriteControl(kTimerMode3Channel0);
    timer.WriteCounter(0, uint8_t(kDivisor));
    timer.WriteCounter(0, uint8_t(kDivisor >> 8));
  }
  // The card on the disk driver, with the clock on the machine.
  void OpenCard(bool realTime) {
    UseDiskDriver(realTime);
    clock.Attach(wv.machine);
    audio.Open(wv.machine);
    openedAt = std::chrono::steady_clock::now();
  }
  void PollUntilLetGo() {
    Poll(int(kQuietMicros / 1000) * 5, [&] { return audio.Released(); });
  }

  testing::ScratchDirectory dir;
  testing::HeadlessEditor wv;
  SdlAudio audio;
  CardClock clock{audio, kQuietMicros};
  std::chrono::steady_clock::time_point openedAt;
  uint64_t lastHeard = 0;
  bool high = false;
};

TEST_F(SdlCardRelease, AQuietCardIsLetGoAndTakenAgainForTheNextSound) {
  OpenCard(true);
  if (!audio.HasCard()) GTEST_SKIP() << "SDL's disk sound driver did not open";
  PollUntilLetGo();
  ASSERT_TRUE(audio.Released());
  EXPECT_GE(WallMicros(), kQuietMicros);
  EXPECT_TRUE(audio.HasCard());
  const uintmax_t idleSize = OutSize();
  EXPECT_GT(idleSize, 0u);
  Poll(200);
  EXPECT_TRUE(audio.Released());
  EXPECT_EQ(OutSize(), idleSize) << "the stream went on while quiet";

  // The microphone opens on its own while the card is let go.
  ASSERT_TRUE(audio.OpenMicrophone());
  audio.WaitForMicrophone();
  EXPECT_TRUE(audio.MicrophoneStarted());

  // The next sound takes the card again; what is heard goes on from where it
  // stood, as the card plays it.
  const uint64_t heardBefore = clock.HeardAt(), cardBefore = audio.CardSamplesPlayed();
  StartRun();
  Poll(1);
  EXPECT_FALSE(audio.Released());
  EXPECT_LE(clock.HeardAt(), heardBefore + kTimerClockHz / 100) << "a jump ahead of a hundredth of a second";
  Poll(200);
  wv.machine.timer.interrupt8 = nullptr;
  const double heardSeconds = double(clock.HeardAt() - heardBefore) / kTimerClockHz;
  const double cardSeconds = double(audio.CardSamplesPlayed() - cardBefore) / audio.CardRate();
  EXPECT_GT(heardSeconds, 0.1);
  EXPECT_NEAR(heardSeconds, cardSeconds, double(SdlAudio::kCallbackSamples) / audio.CardRate());
  // The tail dies away, the card is quiet again and let go again.
  Poll(3000, [&] { return audio.Released(); });
  EXPECT_TRUE(audio.Released());

  // The disk driver began its file afresh as the card was taken again: the
  // sound is there, from the file's start on.
  const std::string heard = dir.ReadFile("out.raw");
  size_t first = 0;
  for (; first + 1 < heard.size() && !heard[first] && !heard[first + 1]; first += 2) {
  }
  ASSERT_LT(first, heard.size()) << "no sound reached the card";
  EXPECT_LT(double(first / 2) / audio.CardRate(), 0.05) << "seconds of silence before the sound";
}

// The flat-out disk driver waits for a full buffer until it gives up and
// plays the little there is: a buffer taken short.
TEST_F(SdlCardRelease, WhatIsHeardNeverGoesBack) {
  OpenCard(false);
  if (!audio.HasCard()) GTEST_SKIP() << "SDL's disk sound driver did not open";
  StartRun();
  clock.CatchUp(WallMicros());
  wv.machine.timer.interrupt8 = nullptr;
  uint64_t last = 0;
  for (int i = 0; i < 300; ++i) {
    const uint64_t heard = clock.HeardAt();
    ASSERT_GE(heard, last) << "after " << i / 2 << " ms";
    last = heard;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  EXPECT_NEAR(double(last), double(wv.machine.timer.Now()), kTimerClockHz / 50.0) << "all was heard";
}

// The disk driver cannot open a file in a folder that is not there.
TEST_F(SdlCardRelease, ACardThatWillNotOpenAgainIsGoneAsUnplugged) {
  OpenCard(true);
  if (!audio.HasCard()) GTEST_SKIP() << "SDL's disk sound driver did not open";
  PollUntilLetGo();
  ASSERT_TRUE(audio.Released());
  setenv("SDL_DISKAUDIOFILE", (dir / "gone" / "out.raw").c_str(), 1);
  StartRun();
  Poll(1);
  EXPECT_FALSE(audio.HasCard());
  const uint64_t wallMicros = WallMicros() + kQuietMicros;
  clock.CatchUp(wallMicros);
  EXPECT_EQ(wv.machine.timer.Now(), wallMicros * kTimerClockHz / 1000000) << "the wall clock's time";
  EXPECT_GE(clock.HeardAt(), lastHeard);
}

}  // namespace
}  // namespace wv
