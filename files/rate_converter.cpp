/*
 * Pushes one channel of doubles through a soxr stream: Feed gives it input and Finish, called
 * last, drains the tail, both by way of Run, which hands the output to the sink in steps.
 */
#include "files/rate_converter.h"

#include <soxr.h>

#include <cmath>

namespace wv {

namespace {

constexpr size_t kOutputStep = 16384;
// This is 2^-32, so even the largest draw, 4294967295, comes out below 1.
constexpr double kNoiseScale = 1.0 / 4294967296.0;

}  // namespace

// xorshift32: cheap, and the same noise on every run.
double ByteConverter::Uniform() {
  noise ^= noise << 13;
  noise ^= noise >> 17;
  noise ^= noise << 5;
  return noise * kNoiseScale;
}

RateConverter::RateConverter(double fromRate, double toRate) {
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_error_t error = nullptr;
  resampler = soxr_create(fromRate, toRate, 1, &error, &io, &quality, nullptr);
  if (error) {
    soxr_delete(resampler);
    resampler = nullptr;
  }
}

RateConverter::~RateConverter() { soxr_delete(resampler); }

bool RateConverter::Feed(const double* in, size_t count, const Sink& sink) {
  // An empty vector's data may be null, which Run would take for the end of the input.
  return count == 0 || Run(in, count, sink);
}

bool RateConverter::Finish(const Sink& sink) { return Run(nullptr, 0, sink); }

// Input nullptr drains the resampler until nothing more comes out.
bool RateConverter::Run(const double* in, size_t count, const Sink& sink) {
  if (!resampler) return false;
  output.resize(kOutputStep);
  for (;;) {
    size_t used = 0, made = 0;
    if (soxr_process(resampler, in, count, &used, output.data(), kOutputStep, &made)) return false;
    // A sink that wants no more is not a failure, so the result is true.
    if (made > 0 && !sink(output.data(), made)) return true;
    if (in) {
      in += used;
      count -= used;
      // A full step may leave output waiting in soxr, so the loop goes round again even with count
      // at 0.
      if (count == 0 && made < kOutputStep) return true;
    } else if (made == 0) {
      return true;
    }
  }
}

}  // namespace wv
