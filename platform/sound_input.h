// Feeds the Sound Blaster's input from a stream of samples at the stream's
// own rate: the stream's time starts at the card's first read, and each read
// takes the stream resampled to the tick rate (the average of the stream
// samples since the previous read, or the latest one when none is new).
#pragma once
#include <cstdint>
#include <functional>

namespace wv {

class InputResampler {
 public:
  // pull(sample) takes the stream's next sample (-1..1); false when none is
  // there (yet, or any more).
  using Pull = std::function<bool(float& sample)>;
  InputResampler(uint32_t rate, Pull pull) : rate(rate), pull(std::move(pull)) {}

  // The input for a read at the emulated moment `periods`, unsigned 8-bit.
  uint8_t Read(uint64_t periods);

 private:
  uint32_t rate;
  Pull pull;
  bool started = false;
  uint64_t startPeriods = 0, taken = 0;
  float latest = 0;
};

}  // namespace wv
