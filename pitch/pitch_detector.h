// The fundamental frequency of a stretch of 8-bit sound. YIN (de Cheveigne
// and Kawahara, 2002) picks the period on a few frames across the stretch:
// the difference function, its cumulative mean normalised form, the first
// dip below an absolute threshold, parabolic interpolation, and the frame
// that is most periodic as the best local estimate. Sub-multiples of the
// period are tried at fractional lags, which integer lags step over when a
// period is only a few samples long, and so is twice it, for a fundamental
// far weaker than its second harmonic. Last, the period is measured across
// the whole stretch: the stretch is compared with itself shifted by m
// periods, m doubling up to half the stretch, each dip predicted from the
// period before it, so one parabola's error is divided by m (a short period
// on the stretch read at several points a sample).
#pragma once
#include <cstdint>
#include <optional>
#include <span>

namespace wv {

// Fundamentals below this are not looked for (the frames' length).
constexpr double kLowestPitch = 20.0;  // Hz

// The fundamental in Hz of sound (unsigned bytes, 128 = silence) played at
// rate; nothing for noise, silence, or a stretch shorter than two periods.
std::optional<double> FundamentalFrequency(std::span<const uint8_t> sound, double rate);

}  // namespace wv
