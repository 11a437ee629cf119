#include "pitch/pitch_detector.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "testing/pitched_tones.h"

namespace wv {
namespace {

using testing::CentsBetween;
using testing::Harmonics;
using testing::ToneBytes;
using testing::Waveform;

constexpr Waveform kWaveforms[] = {Waveform::Sine, Waveform::Sawtooth, Waveform::Square};
constexpr double kSpeeds[] = {8000, 11025, 16000, 22050, 32000, 44100};
// From the lowest string of a bass to the top of a piccolo, off the rates'
// divisors so that hardly a period is a whole number of samples.
constexpr double kFrequencies[] = {40, 55, 98.76, 261.63, 440, 1000, 1661.2, 2637.02, 3520, 4000};
// Above this share of the rate a tone has no room for its shape.
constexpr double kHighestShareOfRate = 0.45;

std::string Described(const std::string& what, double hz, double rate) {
  return what + " " + std::to_string(hz) + " Hz at " + std::to_string(int(rate));
}

void ExpectWithinOneCent(const std::vector<uint8_t>& bytes, double hz, double rate, double& worst) {
  const std::optional<double> found = FundamentalFrequency(bytes, rate);
  ASSERT_TRUE(found.has_value());
  const double cents = CentsBetween(*found, hz);
  EXPECT_LE(std::abs(cents), 1.0) << *found << " Hz";
  worst = std::max(worst, std::abs(cents));
}

// One second of each tone: short periods at low rates too, where a period is
// two or three samples, and an octave off would be 1200 cents.
TEST(FundamentalFrequency, TonesFromFortyHertzToFourKilohertzWithinOneCent) {
  double worst = 0;
  for (const Waveform w : kWaveforms)
    for (const double rate : kSpeeds)
      for (const double hz : kFrequencies) {
        if (hz > kHighestShareOfRate * rate) continue;
        SCOPED_TRACE(Described(testing::WaveformName(w), hz, rate));
        ExpectWithinOneCent(ToneBytes(w, hz, rate, int32_t(rate)), hz, rate, worst);
      }
  RecordProperty("worst_cents", std::to_string(worst));
}

TEST(FundamentalFrequency, ShortAndQuietTonesWithinOneCent) {
  const struct {
    const char* what;
    double hz, rate, seconds, peak;
  } cases[] = {
      {"a tenth of a second", 55, 8000, 0.1, 100},
      {"a tenth of a second", 440, 22050, 0.1, 100},
      {"a tenth of a second", 3520, 8000, 0.1, 100},
      {"ten steps loud", 55, 22050, 1, 10},
      {"ten steps loud", 3520, 8000, 1, 10},
      // Rounding to bytes repeats with the samples: two periods here are 27
      // samples less a hundredth, so the rounding comes out nearly alike two
      // periods on, and less so one period on.
      {"two steps loud", 816.911, 11025, 1, 2},
  };
  double worst = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(Described(c.what, c.hz, c.rate));
    const auto bytes = ToneBytes(Harmonics(Waveform::Sawtooth, c.hz, c.rate), c.hz, c.rate,
                                 int32_t(c.rate * c.seconds), 1.1, c.peak);
    ExpectWithinOneCent(bytes, c.hz, c.rate, worst);
  }
  RecordProperty("worst_cents", std::to_string(worst));
}

// Spectra that lead a period picker an octave astray.
TEST(FundamentalFrequency, WeakOrMissingFundamentalsAreNoOctaveOff) {
  const struct {
    const char* what;
    std::vector<double> harmonics;
  } cases[] = {
      // As a double-reed's: the fundamental 15 dB below the second harmonic,
      // so that the sound is nearly alike half a period on.
      {"weak fundamental", {0.18, 1, 0.07, 0.07, 0.05}},
      {"missing fundamental", {0, 1, 1, 1}},
      {"strong fifth", {1, 0, 3}},
  };
  double worst = 0;
  for (const auto& c : cases)
    for (const double rate : {11025.0, 44100.0})
      for (const double hz : {110.0, 659.26}) {
        SCOPED_TRACE(Described(c.what, hz, rate));
        ExpectWithinOneCent(ToneBytes(c.harmonics, hz, rate, int32_t(rate)), hz, rate, worst);
      }
}

std::vector<uint8_t> Noise(int32_t count, double smoothing, double level, uint32_t seed = 7) {
  std::mt19937 random(seed);
  std::normal_distribution<double> normal(0, 1);
  std::vector<uint8_t> bytes;
  double v = 0;
  for (int32_t i = 0; i < count; ++i) {
    v = smoothing * v + (1 - smoothing) * normal(random);
    bytes.push_back(uint8_t(std::clamp(std::lround(128 + level * v), 0L, 255L)));
  }
  return bytes;
}

TEST(FundamentalFrequency, NoiseSilenceAndTooShortStretchesHaveNone) {
  const std::vector<uint8_t> tone = ToneBytes(Waveform::Sawtooth, 100, 8000, 8000);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"nothing", {}},
      {"silence", std::vector<uint8_t>(22050, 128)},
      {"a steady level", std::vector<uint8_t>(22050, 200)},
      {"white noise", Noise(22050, 0, 40)},
      {"quiet white noise", Noise(22050, 0, 1)},
      {"low-passed noise", Noise(22050, 0.7, 100)},
      {"brown noise", Noise(22050, 0.99, 1000)},
      {"a short burst of noise", Noise(100, 0, 40)},
      {"a period and a half", {tone.begin(), tone.begin() + 120}},
      {"fewer than 64 bytes of a tone", {tone.begin(), tone.begin() + 63}},
  };
  for (const auto& c : cases) EXPECT_FALSE(FundamentalFrequency(c.bytes, 8000).has_value()) << c.what;
  // A few dozen bytes of noise can look periodic by chance.
  for (uint32_t seed = 0; seed < 200; ++seed)
    EXPECT_FALSE(FundamentalFrequency(Noise(24, 0, 40, seed), 8000).has_value())
        << "24 bytes of noise " << seed;
  EXPECT_TRUE(FundamentalFrequency({tone.begin(), tone.begin() + 180}, 8000).has_value())
      << "two and a quarter periods are enough";
}

}  // namespace
}  // namespace wv
