// The resampler that brings a stream of samples at its own rate to the card's
// reads: the stream's time starts at the card's first read, and each read
// takes the stream brought to the tick rate by a band-limited resampler, so
// what lies above the tick rate's band is not folded into the recording.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/band_limited_resampler.h"
#include "host/sound_input.h"

namespace wv {

class InputResampler {
 public:
  // pull(sample) takes the stream's next sample (-1..1); false when none is
  // there (yet, or any more).
  using Pull = std::function<bool(float& sample)>;
  // followsDrift: the stream comes on a clock of its own, whose drift
  // against the timer SetRatioCorrection makes up for.
  InputResampler(uint32_t rate, Pull pull, bool followsDrift = false)
      : rate(rate), pull(std::move(pull)), followsDrift(followsDrift) {}

  // The input for a read at the emulated moment `periods`, with the timer
  // ticking every `divisor` periods; unsigned 8-bit.
  uint8_t Read(uint64_t periods, uint32_t divisor);
  // factor > 1 takes that much less of the stream per tick, from now on.
  void SetRatioCorrection(double factor);

 private:
  // Resamples more of the stream; false when it has none to give.
  bool Refill();

  uint32_t rate;
  Pull pull;
  bool followsDrift;
  uint32_t divisor = 0;
  uint64_t nextTickAt = 0;  // the moment of the tick the next output is for
  std::unique_ptr<BandLimitedResampler> resampler;
  std::vector<float> stream, ready;
  size_t readyNext = 0;
  float latest = 0;
};

}  // namespace wv
