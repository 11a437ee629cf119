// Finding the tone in rendered sound, for the sound tests.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/wav_file.h"

namespace wv::testing {

// The power of one frequency in x (Goertzel).
inline double PowerAt(const std::vector<float>& x, double rate, double hz) {
  const double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (const float v : x) {
    const double s0 = v + c * s1 - s2;
    s2 = s1, s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// The strongest tone between 100 Hz and 3 kHz, to a quarter hertz.
inline double StrongestTone(const std::vector<float>& x, double rate) {
  double best = 0, bestPower = -1;
  for (double hz = 100; hz <= 3000; hz += 4)
    if (const double p = PowerAt(x, rate, hz); p > bestPower) best = hz, bestPower = p;
  const double coarse = best;
  for (double hz = coarse - 4; hz <= coarse + 4; hz += 0.25)
    if (const double p = PowerAt(x, rate, hz); p > bestPower) best = hz, bestPower = p;
  return best;
}

// The frequency of a tone near `hz` in x, to far better than a hertz: the
// slope of its phase over short blocks (each turns by well under half a
// cycle while the tone is within 10 Hz of hz).
inline double ToneFrequency(const std::vector<float>& x, double rate, double hz) {
  const size_t block = size_t(rate / 50);
  std::vector<double> moments, phases;
  for (size_t from = 0; from + block <= x.size(); from += block) {
    double re = 0, im = 0;
    for (size_t n = from; n < from + block; ++n) {
      const double w = 2 * M_PI * hz * double(n) / rate;
      re += x[n] * std::cos(w), im -= x[n] * std::sin(w);
    }
    double phase = std::atan2(im, re);
    if (!phases.empty()) phase += 2 * M_PI * std::round((phases.back() - phase) / (2 * M_PI));
    moments.push_back((double(from) + double(block) / 2) / rate), phases.push_back(phase);
  }
  // Least squares: the slope of phase over time, in radians a second.
  double mt = 0, mp = 0;
  for (size_t i = 0; i < moments.size(); ++i) mt += moments[i], mp += phases[i];
  mt /= double(moments.size()), mp /= double(moments.size());
  double covariance = 0, variance = 0;
  for (size_t i = 0; i < moments.size(); ++i)
    covariance += (moments[i] - mt) * (phases[i] - mp), variance += (moments[i] - mt) * (moments[i] - mt);
  return hz + covariance / variance / (2 * M_PI);
}

// Writes two seconds of a sine of `hz` at `rate`, `swing` of 32767 high, as
// a 16-bit WAV file; false when it cannot be written.
inline bool WriteToneWav(const std::string& path, uint32_t rate, double hz, double swing) {
  WavWriter wav;
  if (!wav.Open(path, rate)) return false;
  std::vector<int16_t> tone;
  for (uint32_t i = 0; i < 2 * rate; ++i)
    tone.push_back(int16_t(std::lround(swing * std::sin(2 * M_PI * hz * i / rate))));
  wav.Write(tone.data(), tone.size());
  return true;
}

}  // namespace wv::testing
