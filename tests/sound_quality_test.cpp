// The sound the real program renders and records, measured: what folds
// back, what the devices' own images and carrier keep, what a recording
// takes in.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frontends/wav_file.h"
#include "machine/timer.h"
#include "tests/run_wv.h"
#include "tests/sound_measure.h"
#include "tests/tone_analysis.h"

namespace wv {
namespace {

using testing::CanMeasure;
using testing::Measure;
using testing::RunWv;
using testing::ScratchDirectory;

constexpr double kClock = kTimerClockHz;
constexpr double kRateAt13000 = kClock / 91, kRateAt60000 = kClock / 19;
constexpr int kSpeedUpsTo60000 = 47;  // '+' adds 1000 to the start's 13000
constexpr int kFullSwing = 127;
constexpr double kSpeakerCutoffHz = 6000, kSbCutoffHz = 10000;
// What a 20 s window shows of 16 bits with their dither: nothing stands out
// above this.
constexpr double kDitheredFloorDbfs = -130;

// `cycles` sine cycles in every `period` bytes, each period the same bytes:
// the device makes lines at multiples of rate / period only.
std::string PeriodicTone(int period, int cycles, int bytes) {
  std::string tone;
  for (int i = 0; i < bytes; ++i)
    tone +=
        char(uint8_t(128 + std::lround(kFullSwing * std::sin(2 * M_PI * (cycles * i % period) / period))));
  return tone;
}

// Plays the sample, looped, for `millis` at Speed 13000 or 60000.
std::string PlayEvents(int millis, bool fast) {
  std::string events;
  for (int i = 0; fast && i < kSpeedUpsTo60000; ++i) events += "key +\n";
  return events + "key w\nwait " + std::to_string(millis) + "\n";
}

double Db(double ratio) { return 20 * std::log10(ratio); }
// The zero-order hold's response at f for a DAC at `rate`.
double Hold(double f, double rate) { return std::abs(std::sin(M_PI * f / rate) / (M_PI * f / rate)); }
double OnePole(double f, double cutoff) { return 1 / std::sqrt(1 + (f / cutoff) * (f / cutoff)); }

class SoundQuality : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CanMeasure()) GTEST_SKIP() << "python3-numpy is needed to measure the sound";
  }
  // Renders `sample` with the device switch into out.wav.
  void Render(const std::string& sample, const std::string& deviceSwitch, const std::string& events) {
    dir.WriteFile("in.raw", sample);
    const auto run = RunWv(dir, {"--audio-out", "out.wav", deviceSwitch, "in.raw"}, events);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  }
  std::vector<double> MeasureOut(const std::string& command) {
    const std::vector<double> figures = Measure(dir.Path().string(), command);
    EXPECT_FALSE(figures.empty()) << command;
    return figures;
  }
  ScratchDirectory dir;
};

struct AliasCase {
  const char* name;
  const char* deviceSwitch;
  double cutoffHz;  // the device's own low-pass; 0 for none
};

class AliasRejection : public SoundQuality, public ::testing::WithParamInterface<AliasCase> {};

INSTANTIATE_TEST_SUITE_P(Devices, AliasRejection,
                         ::testing::Values(AliasCase{"Covox", "/X1", 0},
                                           AliasCase{"SoundBlaster", "/S", kSbCutoffHz}),
                         [](const auto& info) { return std::string(info.param.name); });

// At Speed 60000 a tone of 5/12 of the rate lies above the card's band, and
// so do the images at the rate and its multiples around it: none of them
// may fold into the band, where the device made only lines at multiples of
// rate / 12. The fold-back is measured against the tone's own level, known
// from a tone of 1/12 of the rate played the same way.
TEST_P(AliasRejection, NothingAboveTheCardsBandFoldsBack) {
  const double line = kRateAt60000 / 12, high = 5 * line;
  const double cutoff = GetParam().cutoffHz;
  const auto device = [&](double f) { return Hold(f, kRateAt60000) * (cutoff ? OnePole(f, cutoff) : 1); };
  constexpr int kMillis = 20000;  // long enough for a floor far below 16 bits
  Render(PeriodicTone(12, 1, 120000), GetParam().deviceSwitch, PlayEvents(kMillis, true));
  const std::vector<double> low = MeasureOut("level out.wav " + std::to_string(line));
  Render(PeriodicTone(12, 5, 120000), GetParam().deviceSwitch, PlayEvents(kMillis, true));
  const std::vector<double> folded = MeasureOut("lines out.wav " + std::to_string(line));
  ASSERT_EQ(low.size(), 1u);
  ASSERT_EQ(folded.size(), 2u);
  const double highLevel = low[0] + Db(device(high) / device(line));
  EXPECT_LE(folded[1], kDitheredFloorDbfs) << "folded back, dBFS";
  // The card's output stage has already taken the Sound Blaster's tone too
  // close to that floor for a ratio to show more than the floor.
  if (!cutoff) {
    EXPECT_GE(highLevel - folded[1], 120) << "tone at " << high << " Hz, " << highLevel << " dBFS";
  }
}

// A 1008.6 Hz tone at Speed 13000 keeps the images the DAC's hold made, at
// 12103 and 14120 Hz, as loud as the hold makes them.
TEST_F(SoundQuality, TheDacsOwnImagesAreKept) {
  const double tone = kRateAt13000 / 13;
  Render(PeriodicTone(13, 1, 26000), "/X1", PlayEvents(5000, false));
  const std::vector<double> levels = MeasureOut("level out.wav " + std::to_string(tone) + " " +
                                                std::to_string(12 * tone) + " " + std::to_string(14 * tone));
  ASSERT_EQ(levels.size(), 3u);
  for (const int image : {1, 2}) {
    const double f = (image == 1 ? 12 : 14) * tone;
    EXPECT_NEAR(levels[size_t(image)] - levels[0], Db(Hold(f, kRateAt13000) / Hold(tone, kRateAt13000)), 1.0)
        << f;
  }
}

// The speaker playing silence is a 1-bit PWM at 20572 Hz (low for 25 of its
// 58 periods): the carrier comes through the cone as an ideal PWM's would,
// and nothing of it folds into the band. The Covox, playing a tone of the
// same swing, gives the output's scale.
TEST_F(SoundQuality, TheSpeakerPlayingSilenceIsOnlyItsCarrier) {
  const double carrier = kClock / 58, dutyLow = 25.0 / 58;
  Render(std::string(20000, char(128)), "/C1", PlayEvents(10000, false));
  const std::vector<double> band = MeasureOut("band out.wav 20 16000");
  const std::vector<double> heard = MeasureOut("level out.wav " + std::to_string(carrier));
  const double tone = kRateAt13000 / 13;
  Render(PeriodicTone(13, 1, 26000), "/X1", PlayEvents(5000, false));
  const std::vector<double> scale = MeasureOut("level out.wav " + std::to_string(tone));
  ASSERT_EQ(band.size(), 2u);
  ASSERT_EQ(heard.size(), 1u);
  ASSERT_EQ(scale.size(), 1u);
  EXPECT_LE(band[0], -120) << "strongest in 20 Hz..16 kHz, dBFS";
  // The Covox's level: the sine's swing times the hold; the speaker's levels
  // lie half a DAC's full scale apart.
  const double fullScale = scale[0] - Db(kFullSwing / 128.0 * Hold(tone, kRateAt13000));
  const double ideal =
      fullScale + Db(2 / M_PI * std::sin(M_PI * dutyLow)) + 2 * Db(OnePole(carrier, kSpeakerCutoffHz));
  EXPECT_NEAR(heard[0], ideal, 0.3);
}

struct RecordCase {
  double hz;
  bool inBand;  // else it lies above the tick rate's band and must not be heard
};

class Recording : public SoundQuality, public ::testing::WithParamInterface<RecordCase> {};

INSTANTIATE_TEST_SUITE_P(Tones, Recording,
                         ::testing::Values(RecordCase{1000, true}, RecordCase{5000, true},
                                           RecordCase{8000, false}, RecordCase{10000, false},
                                           RecordCase{12000, false}),
                         [](const auto& info) { return std::to_string(int(info.param.hz)) + "Hz"; });

// The digitizer at Speed 13000 takes a 44.1 kHz tone: in its band as
// cleanly as 8 bits allow, above it not at all.
TEST_P(Recording, TakesTheToneAsEightBitsAllowAndNothingFromAboveTheBand) {
  constexpr uint32_t kRate = 44100;
  constexpr double kSwing = 20000;
  ASSERT_TRUE(testing::WriteToneWav((dir / "in.wav").string(), kRate, GetParam().hz, kSwing));
  const auto run = RunWv(dir, {"--audio-in", "in.wav"},
                         "key 0\nwait 1500\nkey x\nwait 10\nkey s\ntext rec.raw\nkey ENTER\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const std::string rate = std::to_string(kRateAt13000);
  if (GetParam().inBand) {
    const std::vector<double> figures =
        MeasureOut("sinad rec.raw " + rate + " " + std::to_string(GetParam().hz));
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_GE(figures[0], 43) << "SINAD, dB";
  } else {
    const std::vector<double> figures = MeasureOut("quiet rec.raw " + rate);
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_LE(figures[0] - Db(kSwing / 32768), -60) << "strongest fold-back against the tone, dB";
  }
}

}  // namespace
}  // namespace wv
