#include "frontends/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "frontends/sdl/card_clock.h"
#include "frontends/wav_file.h"
#include "machine/timer.h"
#include "tests/run_wv.h"
#include "tests/tone_analysis.h"
#include "tests/window_run.h"

namespace wv {
namespace {

using testing::StrongestTone;

using testing::ScratchDirectory;
namespace fs = std::filesystem;

TEST(SampleRing, KeepsOrderAcrossTheWrapAndDropsWhatWasNotPlayed) {
  SampleRing ring(8);
  int16_t out[8];
  const int16_t first[] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(ring.Push(first, 6), 6u);
  EXPECT_EQ(ring.Pop(out, 4), 4u);
  const int16_t second[] = {7, 8, 9, 10, 11, 12, 13};
  EXPECT_EQ(ring.Push(second, 7), 6u);  // full: the rest waits
  EXPECT_EQ(ring.Pop(out, 8), 8u);
  EXPECT_EQ(std::vector<int16_t>(out, out + 8), (std::vector<int16_t>{5, 6, 7, 8, 9, 10, 11, 12}));
  ring.Push(second, 3);
  ring.DropAll();
  EXPECT_TRUE(ring.DropPending());
  EXPECT_EQ(ring.Pop(out, 1), 1u) << "what was dropped can still be faded out";
  ring.SkipDropped();
  EXPECT_FALSE(ring.DropPending());
  EXPECT_EQ(ring.Pop(out, 8), 0u);
  ring.Push(first, 2);
  EXPECT_EQ(ring.Pop(out, 8), 2u);
  EXPECT_EQ(out[0], 1);
}

// A microphone on a clock of its own, simulated: it opens as a recording
// starts and hands over 512-sample chunks of a 1 kHz tone at its own pace,
// each up to 4 ms late; the emulated time runs as the window keeps it, its
// card's lead ahead of the wall clock, topped up by a refill whenever it
// falls below (up to 5 ms late); the Sound Blaster reads at every tick.
class DriftingMicrophone {
 public:
  static constexpr uint32_t kRate = 48000, kChunk = 512;
  static constexpr uint64_t kLeadMillis = 100, kRefillMillis = 20;
  static constexpr uint32_t kDivisor = 91;
  static constexpr double kToneHz = 1000;

  // leadGrowth: the card's lead grows by that many milliseconds at the
  // wall-clock moment growsAt, as after a starved card.
  DriftingMicrophone(double drift, uint64_t leadGrowth = 0, uint64_t growsAt = 0)
      : drift(drift), leadGrowth(leadGrowth), growsAt(growsAt) {}

  void Record(double seconds) {
    const auto periodsAt = [](double millis) { return uint64_t(millis * kTimerClockHz / 1000); };
    std::uniform_real_distribution<double> within(0, 1);
    // The card holds up to its lead and a refill as the run starts (less
    // when the editor was busy before).
    uint64_t periods = periodsAt(double(kLeadMillis + kRefillMillis) * within(random));
    uint64_t lead = kLeadMillis;
    for (double pollLate = 0; wallMillis < uint64_t(seconds * 1000);) {
      Deliver(++wallMillis);
      if (wallMillis == growsAt) lead += leadGrowth;
      const double ahead = double(periods) * 1000 / kTimerClockHz - double(wallMillis);
      if (ahead + pollLate >= double(lead)) continue;
      pollLate = 5 * within(random);
      for (const uint64_t until = periodsAt(double(wallMillis + lead + kRefillMillis)); periods < until;
           periods += kDivisor) {
        mostFill = std::max(mostFill, ring.Size());
        recorded.push_back((reader.Read(periods, kDivisor, kRate * lead / 1000) - 128) / 128.0f);
      }
    }
  }

  const double drift;  // how much faster than its rate the microphone's clock runs
  const uint64_t leadGrowth, growsAt;
  SampleRing ring{1 << 16};
  MicrophoneReader reader{ring, kRate, true};
  std::vector<float> recorded;
  size_t mostFill = 0;  // the ring's, at the reads

 private:
  // The chunks the microphone has handed over by a wall-clock millisecond.
  void Deliver(uint64_t millis) {
    const double rate = kRate * (1 + drift);
    std::uniform_real_distribution<double> late(0, 0.004);
    for (;;) {
      if (!lateness) lateness = late(random);
      if (double(sent + kChunk) / rate + *lateness > double(millis) / 1000) return;
      int16_t chunk[kChunk];
      for (uint32_t i = 0; i < kChunk; ++i)
        chunk[i] = int16_t(std::lround(16000 * std::sin(2 * M_PI * kToneHz * double(sent + i) / rate)));
      ASSERT_EQ(ring.Push(chunk, kChunk), kChunk) << "the ring overflowed";
      sent += kChunk, lateness.reset();
    }
  }
  std::mt19937 random{14};
  std::optional<double> lateness;  // of the next chunk
  uint64_t wallMillis = 0, sent = 0;
};

// Against a microphone that runs fast or slow, and a lead that grows, the
// ring never runs dry nor fills up, and the recorded tone keeps its pitch: on
// the whole once the correction has settled (to a tenth of the least drift),
// and every second after the first ten but the one where the lead grows
// (under 2 cents).
TEST(MicrophoneReader, FollowsAMicrophoneThatDrifts) {
  constexpr double kSeconds = 40, kSettledSeconds = 10, kGrowsAt = 12.5;
  constexpr double kHz = DriftingMicrophone::kToneHz,
                   kTickRate = double(kTimerClockHz) / DriftingMicrophone::kDivisor;
  struct Case {
    double drift;
    uint64_t leadGrowth = 0;
  } cases[] = {{0.0}, {0.001}, {-0.001}, {0.005}, {-0.005}, {0.0, 50}, {-0.005, 150}};
  for (const Case& c : cases) {
    DriftingMicrophone mic(c.drift, c.leadGrowth, uint64_t(kGrowsAt * 1000));
    mic.Record(kSeconds);
    EXPECT_EQ(mic.reader.TimesDry(), 0u) << c.drift << " " << c.leadGrowth;
    EXPECT_LT(mic.mostFill, DriftingMicrophone::kRate / 5) << c.drift << " (200 ms)";
    const auto hertz = [&](double from, double to) {
      const auto at = [&](double second) {
        return mic.recorded.begin() + long(std::min(size_t(second * kTickRate), mic.recorded.size()));
      };
      return testing::ToneFrequency(std::vector<float>(at(from), at(to)), kTickRate, kHz);
    };
    EXPECT_NEAR(hertz(kSeconds / 2, kSeconds), kHz, kHz * 0.0001) << c.drift << " " << c.leadGrowth;
    for (double second = kSettledSeconds; second + 1 <= kSeconds; ++second) {
      if (c.leadGrowth && second + 1 > kGrowsAt && second < kGrowsAt + 1) continue;
      EXPECT_NEAR(hertz(second, second + 1), kHz, kHz * 0.001)
          << c.drift << " " << c.leadGrowth << " in second " << second;
    }
  }
}

// The window front end on a private X server, run with the given sound
// driver settings.
class SdlAudioInWindow : public testing::WindowTest {
 protected:
  // The exit status.
  int RunWindowed(const ScratchDirectory& dir, const std::string& environment,
                  const std::string& arguments) const {
    const std::string command = "cd '" + dir.Path().string() + "' && DISPLAY=" + x.Display() + " " +
                                environment + " timeout 60 '" WV_BINARY "' --strict-ems " + arguments +
                                " >.stdout 2>.stderr";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

constexpr const char* kDiskDriver = "SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 SDL_DISKAUDIOFILE=out.raw ";

std::vector<float> ReadPcm(const std::string& bytes) {
  std::vector<float> x;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    x.push_back(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8) / 32768.0f);
  return x;
}

TEST_F(SdlAudioInWindow, TheWindowPlaysARunThroughTheCard) {
  ScratchDirectory dir;
  std::string tone;  // 500 Hz at Speed 13000, one second
  for (int i = 0; i < 13000; ++i)
    tone += char(uint8_t(128 + std::lround(100 * std::sin(2 * M_PI * 500 * i / 13000))));
  dir.WriteFile("tone.raw", tone);
  // The run starts once the window has settled.
  dir.WriteFile("play.events", "key k\nwait 500\nkey w\nwait 2500\nkey Q\n");
  ASSERT_EQ(RunWindowed(dir, kDiskDriver, "--events play.events /X1 tone.raw"), 0) << dir.ReadFile(".stderr");
  std::vector<float> heard = ReadPcm(dir.ReadFile("out.raw"));
  // What the card played while the run lasted: one second of the tone, then silence.
  size_t first = 0, last = 0;
  for (size_t i = 0; i < heard.size(); ++i)
    if (std::abs(heard[i]) > 0.01f) last = i, first = first ? first : i;
  // The held last byte then dies away through the amplifier's coupling, as
  // headless renders it; this one ends close to silence.
  const double seconds = double(last - first) / SdlAudio::kWantedRate;
  EXPECT_GE(seconds, 0.99);
  EXPECT_LE(seconds, 1.0 + 0.001 * CardClock::kLeadMillis + 0.02);
  // No stutter: no stretch of silence within the tone.
  size_t silentRun = 0, longestSilence = 0;
  for (size_t i = first; i < first + SdlAudio::kWantedRate * 95 / 100 && i < heard.size(); ++i) {
    silentRun = heard[i] == 0 ? silentRun + 1 : 0;
    longestSilence = std::max(longestSilence, silentRun);
  }
  EXPECT_LT(longestSilence, 5u);
  EXPECT_NEAR(StrongestTone(heard, SdlAudio::kWantedRate), 500 * (double(kTimerClockHz) / 91) / 13000, 2.0);
}

// The disk driver with its delay plays in real time, like a card, and
// starves like one.
constexpr const char* kRealTimeDiskDriver = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=out.raw ";

// A user's stop in the middle of a loud low tone fades out instead of
// stepping to silence; the card is fed all along; and --audio-out holds
// exactly what the card played.
TEST_F(SdlAudioInWindow, AStopFadesOutTheCardNeverRunsShortAndTheRecordingIsWhatItPlayed) {
  ScratchDirectory dir;
  std::string tone;  // 30 Hz at full swing: at most 1 of 255 from one byte to the next
  for (int i = 0; i < 3 * 13000; ++i)
    tone += char(uint8_t(128 + std::lround(127 * std::sin(2 * M_PI * 30 * i / 13000))));
  dir.WriteFile("tone.raw", tone);
  dir.WriteFile("stop.events", "wait 500\nkey w\nwait 1010\nkey x\nwait 700\nkey Q\n");
  ASSERT_EQ(RunWindowed(dir, kRealTimeDiskDriver, "--events stop.events --audio-out out.wav /X1 tone.raw"), 0)
      << dir.ReadFile(".stderr");
  const std::vector<float> played = ReadPcm(dir.ReadFile("out.raw"));
  ASSERT_GT(played.size(), size_t(SdlAudio::kWantedRate));
  float loudest = 0, largestStep = 0;
  for (size_t i = 1; i < played.size(); ++i) {
    loudest = std::max(loudest, std::abs(played[i]));
    largestStep = std::max(largestStep, std::abs(played[i] - played[i - 1]));
  }
  EXPECT_GT(loudest, 0.3f) << "the tone was played";
  EXPECT_LT(largestStep, 0.01f) << "of full scale";
  EXPECT_EQ(dir.ReadFile(".stderr").find("ran short"), std::string::npos) << dir.ReadFile(".stderr");
  const std::optional<WavSound> recorded = ParseWav(dir.ReadFile("out.wav"));
  ASSERT_TRUE(recorded);
  // SDL may play a buffer of silence of its own before the card starts.
  ASSERT_LE(recorded->samples.size(), played.size());
  const size_t before = played.size() - recorded->samples.size();
  EXPECT_LE(before, 1024u);
  EXPECT_TRUE(std::all_of(played.begin(), played.begin() + long(before), [](float v) { return v == 0; }));
  EXPECT_TRUE(std::equal(recorded->samples.begin(), recorded->samples.end(), played.begin() + long(before)));
}

// A card quiet for five seconds is let go: the disk driver's file stops
// growing. The next sound takes it again, and the driver, which begins its
// file afresh then, gets the sound from the start.
// The disk driver's file watched until the program ends: the longest stretch
// it stood still, and whether it began again (a card taken anew starts it over).
struct CardFileWatch {
  double longestStillSeconds = 0;
  bool begunAgain = false;
  int status = -1;
};

CardFileWatch WatchCardFile(const fs::path& out, pid_t wv) {
  using Clock = std::chrono::steady_clock;
  CardFileWatch watch;
  uintmax_t size = 0;
  Clock::time_point stoodSince = Clock::now();
  Clock::duration longestStill{};
  const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(30);
  while (waitpid(wv, &watch.status, WNOHANG) == 0) {
    if (Clock::now() > giveUp) kill(wv, SIGKILL);
    std::error_code error;
    const uintmax_t now = fs::file_size(out, error);
    if (!error && now != size) watch.begunAgain |= now < size, size = now, stoodSince = Clock::now();
    longestStill = std::max(longestStill, Clock::now() - stoodSince);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  watch.longestStillSeconds = std::chrono::duration<double>(longestStill).count();
  return watch;
}

std::string ThirdOfASecondOfTone() {
  std::string tone;  // 500 Hz at Speed 13000
  for (int i = 0; i < 13000 / 3; ++i)
    tone += char(uint8_t(128 + std::lround(100 * std::sin(2 * M_PI * 500 * i / 13000))));
  return tone;
}

// The real program on the display, its card SDL's disk driver in real time
// writing out.raw.
pid_t StartOnDiskCard(const ScratchDirectory& dir, const std::string& display,
                      std::vector<std::string> arguments) {
  return testing::StartWv(
      dir, {"DISPLAY=" + display, "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=out.raw", "SDL_DISKAUDIODELAY"},
      arguments);
}

TEST_F(SdlAudioInWindow, AQuietCardIsLetGoAndTheNextSoundTakesItAgain) {
  ScratchDirectory dir;
  dir.WriteFile("tone.raw", ThirdOfASecondOfTone());
  dir.WriteFile("play.events", "key k\nwait 7500\nkey w\nwait 1500\nkey Q\n");
  const CardFileWatch watch = WatchCardFile(
      dir / "out.raw", StartOnDiskCard(dir, x.Display(), {"--events", "play.events", "/X1", "tone.raw"}));
  ASSERT_TRUE(WIFEXITED(watch.status) && WEXITSTATUS(watch.status) == 0) << dir.ReadFile(".stderr");
  EXPECT_GT(watch.longestStillSeconds, 1.5) << "seconds the file stood still";
  EXPECT_TRUE(watch.begunAgain);
  const std::vector<float> heard = ReadPcm(dir.ReadFile("out.raw"));
  size_t first = 0;
  while (first < heard.size() && heard[first] == 0) ++first;
  ASSERT_LT(first, heard.size()) << "no sound reached the card";
  EXPECT_LT(double(first) / SdlAudio::kWantedRate, 0.05) << "seconds of silence before the sound";
  EXPECT_NEAR(
      StrongestTone(std::vector<float>(heard.begin() + long(first), heard.end()), SdlAudio::kWantedRate),
      500 * (double(kTimerClockHz) / 91) / 13000, 3.0);
}

// With --audio-out the card plays on through the quiet, so the file keeps
// the quiet stretch as long as it was.
TEST_F(SdlAudioInWindow, ACardWhoseSoundGoesToAFileTooIsKept) {
  ScratchDirectory dir;
  dir.WriteFile("tone.raw", ThirdOfASecondOfTone());
  dir.WriteFile("play.events", "key k\nwait 7000\nkey Q\n");
  const CardFileWatch watch = WatchCardFile(
      dir / "out.raw",
      StartOnDiskCard(dir, x.Display(),
                      {"--events", "play.events", "--audio-out", "kept.wav", "/X1", "tone.raw"}));
  ASSERT_TRUE(WIFEXITED(watch.status) && WEXITSTATUS(watch.status) == 0) << dir.ReadFile(".stderr");
  EXPECT_LT(watch.longestStillSeconds, 1.5) << "seconds the file stood still";
  EXPECT_FALSE(watch.begunAgain);
  const std::optional<WavSound> kept = ParseWav(dir.ReadFile("kept.wav"));
  ASSERT_TRUE(kept);
  EXPECT_GT(double(kept->samples.size()) / kept->rate, 6.5) << "seconds kept";
}

TEST_F(SdlAudioInWindow, TheDigitizerRecordsFromTheCardsInput) {
  ScratchDirectory dir;
  std::string input;
  for (int i = 0; i < 3 * SdlAudio::kWantedRate; ++i) {
    const int16_t v = int16_t(20000 * std::sin(2 * M_PI * 700 * i / SdlAudio::kWantedRate));
    input += char(uint8_t(v)), input += char(uint8_t(uint16_t(v) >> 8));
  }
  dir.WriteFile("in.raw", input);
  dir.WriteFile(
      "record.events",
      "wait 500\nkey 0\nwait 300\nkey x\nwait 200\nkey s\ntext rec.raw\nkey ENTER\nwait 300\nkey Q\n");
  ASSERT_EQ(
      RunWindowed(dir, std::string(kDiskDriver) + "SDL_DISKAUDIOFILEIN=in.raw", "--events record.events"), 0)
      << dir.ReadFile(".stderr");
  const std::string saved = dir.ReadFile("rec.raw");
  ASSERT_GT(saved.size(), 2000u);
  std::vector<float> recorded;
  for (size_t i = 0; i < std::min<size_t>(saved.size(), 13000); ++i)
    recorded.push_back((uint8_t(saved[i]) - 128) / 128.0f);
  EXPECT_NEAR(StrongestTone(recorded, double(kTimerClockHz) / 91), 700, 4.0);
}

// Recording in real time from the disk driver's capture: the ring never runs
// out, the recording holds the tone, and it starts with the microphone's
// first sound, not with silence. (The disk driver's two clocks are its
// threads' sleeps, which a loaded machine stretches apart; the pitch against
// a clock that drifts is shown above.)
TEST_F(SdlAudioInWindow, TheDigitizerRecordsInRealTimeWithoutRunningOut) {
  ScratchDirectory dir;
  constexpr double kHz = 700;
  std::string input;
  for (int i = 0; i < 10 * SdlAudio::kWantedRate; ++i) {
    const int16_t v = int16_t(20000 * std::sin(2 * M_PI * kHz * i / SdlAudio::kWantedRate));
    input += char(uint8_t(v)), input += char(uint8_t(uint16_t(v) >> 8));
  }
  dir.WriteFile("in.raw", input);
  dir.WriteFile(
      "record.events",
      "wait 500\nkey 0\nwait 3000\nkey x\nwait 200\nkey s\ntext rec.raw\nkey ENTER\nwait 300\nkey Q\n");
  ASSERT_EQ(RunWindowed(dir, std::string(kRealTimeDiskDriver) + "SDL_DISKAUDIOFILEIN=in.raw",
                        "--events record.events"),
            0)
      << dir.ReadFile(".stderr");
  EXPECT_EQ(dir.ReadFile(".stderr").find("microphone's sound ran out"), std::string::npos)
      << dir.ReadFile(".stderr");
  const std::string saved = dir.ReadFile("rec.raw");
  const double tickRate = double(kTimerClockHz) / 91;
  size_t first = 0;
  while (first < saved.size() && std::abs(uint8_t(saved[first]) - 128) < 8) ++first;
  EXPECT_LT(double(first) / tickRate, 0.005) << "seconds of silence";
  std::vector<float> recorded;
  for (size_t i = first; i < saved.size(); ++i) recorded.push_back((uint8_t(saved[i]) - 128) / 128.0f);
  ASSERT_GT(recorded.size(), size_t(2.5 * tickRate));
  EXPECT_NEAR(testing::ToneFrequency(recorded, tickRate, kHz), kHz, kHz * 0.005);
}

// --audio-out gets what the card plays, and --audio-in takes the microphone's
// place, in the window as headless.
TEST_F(SdlAudioInWindow, TheWindowTakesTheSoundFilesToo) {
  ScratchDirectory dir;
  std::string tone, input;
  for (int i = 0; i < 13000; ++i) {
    tone += char(uint8_t(128 + std::lround(100 * std::sin(2 * M_PI * 500 * i / 13000))));
    input += char(uint8_t(i * 7 + i / 13));
  }
  dir.WriteFile("tone.raw", tone);
  dir.WriteFile("in.raw", input);
  dir.WriteFile("run.events",
                "wait 500\nkey k\nkey w\nwait 1500\nkey 0\nwait 300\nkey x\nwait 200\nkey s\ntext rec.raw\n"
                "key ENTER\nwait 300\nkey Q\n");
  ASSERT_EQ(RunWindowed(dir, "SDL_AUDIODRIVER=dummy",
                        "--events run.events --audio-out out.wav --audio-in in.raw /X1 tone.raw"),
            0)
      << dir.ReadFile(".stderr");
  const std::optional<WavSound> heard = ParseWav(dir.ReadFile("out.wav"));
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->rate, uint32_t(SdlAudio::kWantedRate));
  EXPECT_NEAR(StrongestTone(heard->samples, heard->rate), 500 * (double(kTimerClockHz) / 91) / 13000, 2.0);
  const std::string recorded = dir.ReadFile("rec.raw");
  ASSERT_GT(recorded.size(), 2000u);
  EXPECT_EQ(recorded.substr(0, 2000), input.substr(0, 2000)) << "each read of the card takes the next byte";
}

TEST_F(SdlAudioInWindow, WithoutACardTheRunFollowsTheWallClock) {
  ScratchDirectory dir;
  dir.WriteFile("short.raw", std::string(1300, char(180)));  // a tenth of a second
  dir.WriteFile("play.events", "key k\nkey w\nwait 1000\nstate after.json\nkey Q\n");
  ASSERT_EQ(RunWindowed(dir, "SDL_AUDIODRIVER=no-such-driver", "--events play.events short.raw"), 0)
      << dir.ReadFile(".stderr");
  // The Q arrived after the run had ended by itself, so it quit.
  EXPECT_EQ(testing::StateValue(dir.ReadFile("after.json"), "Speed"), "13000");
}

}  // namespace
}  // namespace wv
