#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "frontends/wav_file.h"
#include "machine/timer.h"
#include "tests/run_wv.h"
#include "tests/tone_analysis.h"

namespace wv {
namespace {

using testing::StrongestTone;

using testing::RunWv;
using testing::ScratchDirectory;

constexpr double kClock = kTimerClockHz;
constexpr int kSpeed = 13000;
constexpr double kToneHz = 500;                               // in the fixture, at Speed
constexpr uint64_t kStep = uint64_t(kSpeed) * 65536 / 20224;  // the speaker's bytes a tick, 16.16

// One second of a sine at kToneHz when played at Speed.
std::string ToneSample() {
  std::string bytes;
  for (int i = 0; i < kSpeed; ++i)
    bytes += char(uint8_t(128 + std::lround(100 * std::sin(2 * M_PI * kToneHz * i / kSpeed))));
  return bytes;
}

// sox's estimate, where sox is installed: the rough frequency of the sound
// under 1 kHz; 0 without sox.
double SoxRoughFrequency(const std::filesystem::path& wav) {
  if (std::system("sox --version >/dev/null 2>&1") != 0) return 0;
  const std::string command = "sox '" + wav.string() + "' -n trim 0.1 0.8 lowpass 1000 stat 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return 0;
  char line[256];
  double hz = 0;
  while (std::fgets(line, sizeof line, pipe))
    if (std::string(line).rfind("Rough   frequency:", 0) == 0) hz = std::atof(line + 18);
  pclose(pipe);
  return hz;
}

struct DeviceCase {
  const char* name;
  const char* switchText;  // chooses the device at start-up
  double bytesPerSecond;   // the rate at which the sample's bytes go out
};

class PlayedTone : public ::testing::TestWithParam<DeviceCase> {};

INSTANTIATE_TEST_SUITE_P(
    Devices, PlayedTone,
    ::testing::Values(DeviceCase{"Covox", "/X1", kClock / 91}, DeviceCase{"SoundBlaster", "/S", kClock / 91},
                      // The speaker ticks at kClock / 58 and covers 13000 / 20224 bytes a tick.
                      DeviceCase{"Speaker", "/C1", kClock / 58 * kSpeed / 20224}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(PlayedTone, IsHeardAtTheToneOfTheSampleAtSpeed) {
  ScratchDirectory dir;
  dir.WriteFile("tone.raw", ToneSample());
  const auto run =
      RunWv(dir, {"--audio-out", "out.wav", "--device-log", "log.bin", GetParam().switchText, "tone.raw"},
            "key k\n"  // Loop off: one pass
            "key w\n"
            "wait 2000\n"
            "state after.json\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const auto sound = ParseWav(dir.ReadFile("out.wav"));
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->rate, 48000u);
  EXPECT_NEAR(double(sound->samples.size()) / sound->rate, 2.0, 0.01);
  const double expected = kToneHz * GetParam().bytesPerSecond / kSpeed;
  EXPECT_NEAR(StrongestTone(sound->samples, sound->rate), expected, 1.0);
  if (const double sox = SoxRoughFrequency(dir / "out.wav"); sox > 0) {
    EXPECT_NEAR(sox, expected, expected * 0.02);
  }
  const std::string log = dir.ReadFile("log.bin");
  if (GetParam().bytesPerSecond == kClock / 91) {
    EXPECT_EQ(log, ToneSample());
  } else {  // ticks until the 16.16 step has covered the sample
    EXPECT_EQ(log.size(), (uint64_t(kSpeed) * 65536 + kStep - 1) / kStep);
  }
  EXPECT_EQ(testing::StateValue(dir.ReadFile("after.json"), "Speed"), "13000");
}

// A ping-pong loop, marked with the mouse, switched with L and saved, comes
// back with the file and plays forward, then back, in the loop test and in
// the area played with Loop on: each end byte once at the turn.
TEST(EndToEndPingPong, TheLoopTestAndTheLoopedAreaPlayForwardThenBack) {
  ScratchDirectory dir;
  std::string bytes;
  for (int i = 0; i < 600; ++i) bytes += char(i % 241);
  dir.WriteFile("in.raw", bytes);
  // At zoom 1 the column is the offset: the area is 100 ... 400.
  const auto saved = RunWv(dir, {"in.raw"},
                           "mouse 100 100 1\nmouse 400 100 1\nmouse 400 100 0\nkey L\n"
                           "key s\ntext loop.wav\nkey ENTER\n");
  ASSERT_EQ(saved.exitStatus, 0) << saved.standardError;
  constexpr int kBegin = 100, kEnd = 400;
  const struct {
    const char* key;
    int leadInFrom;
  } runs[] = {{"e", 0}, {"a", kBegin}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.key);
    const auto played = RunWv(dir, {"--device-log", "log.bin", "/X1", "loop.wav"},
                              "state loaded.json\nkey " + std::string(run.key) + "\nwait 300\nkey x\n");
    ASSERT_EQ(played.exitStatus, 0) << played.standardError;
    const std::string state = dir.ReadFile("loaded.json");
    EXPECT_EQ(testing::StateValue(state, "AreaBegin"), std::to_string(kBegin));
    EXPECT_EQ(testing::StateValue(state, "AreaEnd"), std::to_string(kEnd));
    EXPECT_EQ(testing::StateValue(state, "LoopType"), "1");
    std::string expected = bytes.substr(size_t(run.leadInFrom), size_t(kEnd - run.leadInFrom));
    const std::string log = dir.ReadFile("log.bin");
    while (expected.size() < log.size()) {
      for (int p = kEnd - 2; p > kBegin; --p) expected += bytes[size_t(p)];
      expected += bytes.substr(kBegin, kEnd - kBegin);
    }
    expected.resize(log.size());
    ASSERT_GT(log.size(), 3000u);
    EXPECT_TRUE(log == expected) << log.size() << " bytes played";
  }
}

// The digitizer takes a tone from --audio-in at the tick rate; the saved
// sample holds it.
TEST(EndToEndDigitizer, RecordsAToneFromAWavFile) {
  ScratchDirectory dir;
  constexpr uint32_t kRate = 44100;
  constexpr double kInputHz = 700;
  ASSERT_TRUE(testing::WriteToneWav((dir / "in.wav").string(), kRate, kInputHz, 20000));
  const auto run = RunWv(dir, {"--audio-in", "in.wav"},
                         "key 0\nwait 1000\nkey x\nwait 10\nkey s\ntext rec.raw\nkey ENTER\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const std::string saved = dir.ReadFile("rec.raw");
  const double tickRate = kClock / 91;
  EXPECT_NEAR(double(saved.size()), tickRate, tickRate / 100);
  std::vector<float> samples;
  for (const char c : saved) samples.push_back((uint8_t(c) - 128) / 128.0f);
  EXPECT_NEAR(StrongestTone(samples, tickRate), kInputHz, 1.0);
  EXPECT_TRUE(run.standardError.empty()) << run.standardError;
}

TEST(EndToEndDigitizer, TakesAnyOtherFileAsRawBytesThenSilence) {
  ScratchDirectory dir;
  std::string raw;
  for (int i = 0; i < 3000; ++i) raw += char(i % 200 + 20);
  dir.WriteFile("in.raw", raw);
  const auto run = RunWv(dir, {"--audio-in", "in.raw"},
                         "key 0\nwait 500\nkey x\nwait 10\nkey s\ntext rec.raw\nkey ENTER\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const std::string saved = dir.ReadFile("rec.raw");
  ASSERT_GT(saved.size(), raw.size());
  EXPECT_EQ(saved.substr(0, raw.size()), raw);
  EXPECT_EQ(saved.substr(raw.size()), std::string(saved.size() - raw.size(), char(128)));
}

}  // namespace
}  // namespace wv
