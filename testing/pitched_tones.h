// Band-limited test tones as 8-bit sample bytes: every harmonic below half
// the rate and none above it, as a recording of the waveform holds them.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace wv::testing {

enum class Waveform { Sine, Sawtooth, Square };

inline const char* WaveformName(Waveform w) {
  return w == Waveform::Sine ? "sine" : w == Waveform::Sawtooth ? "sawtooth" : "square";
}

// The amplitudes of the waveform's harmonics below half the rate, the
// fundamental first.
inline std::vector<double> Harmonics(Waveform w, double hz, double rate) {
  std::vector<double> amplitudes;
  for (int k = 1; k * hz < rate / 2; ++k) {
    const bool present = w == Waveform::Sawtooth || (w == Waveform::Square && k % 2) || k == 1;
    amplitudes.push_back(present ? 1.0 / k : 0.0);
  }
  return amplitudes;
}

// count bytes of the tone with those harmonics, its peak `peak` steps either
// side of 128, starting at phase.
inline std::vector<uint8_t> ToneBytes(const std::vector<double>& harmonics, double hz, double rate,
                                      int32_t count, double phase = 0.3, double peak = 100) {
  std::vector<double> values(size_t(count), 0.0);
  const double step = 2 * std::numbers::pi * hz / rate;
  for (size_t h = 0; h < harmonics.size(); ++h) {
    if (harmonics[h] == 0) continue;
    const double k = double(h + 1);
    // sin(k (n step + phase)) by the recurrence of sines of equal steps.
    const double c = 2 * std::cos(k * step);
    double previous = std::sin(k * (phase - step)), current = std::sin(k * phase);
    for (double& v : values) {
      v += harmonics[h] * current;
      const double next = c * current - previous;
      previous = current, current = next;
    }
  }
  double highest = 0;
  for (double v : values) highest = std::max(highest, std::abs(v));
  std::vector<uint8_t> bytes;
  for (double v : values)
    bytes.push_back(uint8_t(std::clamp(std::lround(128 + peak * v / highest), 0L, 255L)));
  return bytes;
}

inline std::vector<uint8_t> ToneBytes(Waveform w, double hz, double rate, int32_t count) {
  return ToneBytes(Harmonics(w, hz, rate), hz, rate, count);
}

inline double CentsBetween(double found, double truth) { return 1200 * std::log2(found / truth); }

}  // namespace wv::testing
