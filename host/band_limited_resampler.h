// A band-limited change of sample rate (libsoxr, high quality, linear
// phase): what lies above the lower rate's band is taken out before it can
// fold back. Output sample k is the input's sound at the moment k / outRate
// after the first input sample; what the filter still holds comes out as
// more input arrives.
#pragma once
#include <cstddef>
#include <vector>

struct soxr;

namespace wv {

class BandLimitedResampler {
 public:
  // `variable`: the ratio may be nudged while it runs (SetRatioCorrection),
  // to follow a clock that drifts against ours.
  BandLimitedResampler(double inRate, double outRate, bool variable = false);
  ~BandLimitedResampler();
  BandLimitedResampler(const BandLimitedResampler&) = delete;
  BandLimitedResampler& operator=(const BandLimitedResampler&) = delete;

  // Takes every input sample; appends the output that is ready.
  void Process(const float* in, size_t count, std::vector<float>& out);
  // factor > 1 yields that much more output per input, from now on.
  void SetRatioCorrection(double factor);

 private:
  soxr* handle = nullptr;
  double ratio;  // output samples per input sample
};

}  // namespace wv
