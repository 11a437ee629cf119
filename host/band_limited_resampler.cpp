#include "host/band_limited_resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace wv {

namespace {
// Small transform sizes keep what the filter holds back, and so the latency
// of a card fed from it, near 11 ms.
constexpr unsigned kLog2SmallestDft = 8, kLog2LargeDft = 10;
constexpr size_t kOutputSlack = 64;
// A nudged ratio reaches its new value over this many output samples, so a
// correction is never heard as a step in pitch.
constexpr size_t kRatioSlewSamples = 4800;
constexpr double kMostCorrection = 1.05;
}  // namespace

BandLimitedResampler::BandLimitedResampler(double inRate, double outRate, bool variable)
    : ratio(outRate / inRate) {
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, variable ? SOXR_VR : SOXR_LINEAR_PHASE);
  soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  runtime.log2_min_dft_size = kLog2SmallestDft;
  runtime.log2_large_dft_size = kLog2LargeDft;
  soxr_error_t error = nullptr;
  // A variable-rate resampler is made for the largest ratio of input to
  // output that it will be set to, with room for the corrections.
  const double mostInPerOut = std::max(1.0, kMostCorrection / ratio);
  handle = soxr_create(variable ? mostInPerOut : inRate, variable ? 1 : outRate, 1, &error, &io, &quality,
                       &runtime);
  if (!handle || error) throw std::runtime_error(std::string("resampler: ") + (error ? error : "no memory"));
  if (variable) soxr_set_io_ratio(handle, 1 / ratio, 0);
}

BandLimitedResampler::~BandLimitedResampler() { soxr_delete(handle); }

void BandLimitedResampler::Process(const float* in, size_t count, std::vector<float>& out) {
  while (count) {
    const size_t before = out.size();
    out.resize(before + size_t(std::ceil(double(count) * ratio)) + kOutputSlack);
    size_t used = 0, made = 0;
    soxr_process(handle, in, count, &used, out.data() + before, out.size() - before, &made);
    out.resize(before + made);
    in += used, count -= used;
    if (!used && !made) break;  // cannot happen with room to spare; never loop for ever
  }
}

void BandLimitedResampler::SetRatioCorrection(double factor) {
  soxr_set_io_ratio(handle, 1 / (ratio * factor), kRatioSlewSamples);
}

}  // namespace wv
