// Sound brought from one rate to another (libsoxr at high quality), and the
// one rule that turns sound values into sample bytes.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "document/sample_store.h"

struct soxr;

namespace wv {

// A sound value x (-1 <= x < 1) becomes the byte floor(x * 128 + 128.5),
// clamped to 0..255; with dither, TPDF noise of one step either way is added
// before the rounding. The noise repeats from run to run.
class ByteConverter {
 public:
  explicit ByteConverter(bool dither) : dither(dither) {}
  // Inline: it runs once for every byte of a load.
  uint8_t operator()(double x) {
    const double level = x * 128 + 128.5 + (dither ? Uniform() - Uniform() : 0.0);
    // Truncation is the floor here, where the level is not negative.
    if (level >= 0 && level < 255) return uint8_t(int(level));
    if (level >= 255) return 255;
    // A float file's NaN carries no level: silence.
    return std::isnan(level) ? kSilence : 0;
  }

 private:
  double Uniform();

  bool dither;
  uint32_t noise = 0x9E3779B9u;
};

// The sample byte as a sound value, so that ByteConverter gives it back.
inline double SoundValue(uint8_t byte) { return (int(byte) - 128) / 128.0; }

// One channel streamed from one rate to another. The output is handed on a
// step at a time, so a conversion to a far higher rate never holds more
// than one step of it.
class RateConverter {
 public:
  // Takes each step of output as it comes; false: no more is wanted, and
  // the rest of the input is not converted.
  using Sink = std::function<bool(const double* values, size_t count)>;

  RateConverter(double fromRate, double toRate);
  ~RateConverter();
  RateConverter(const RateConverter&) = delete;
  RateConverter& operator=(const RateConverter&) = delete;

  bool Ready() const { return resampler != nullptr; }
  // Hands sink what count more input values give; false on failure.
  bool Feed(const double* in, size_t count, const Sink& sink);
  // Hands sink the rest once the input has ended.
  bool Finish(const Sink& sink);

 private:
  bool Run(const double* in, size_t count, const Sink& sink);

  soxr* resampler = nullptr;
  std::vector<double> output;  // one step
};

}  // namespace wv
