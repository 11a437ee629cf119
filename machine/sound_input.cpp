#include "machine/sound_input.h"

#include <algorithm>
#include <cmath>

#include "machine/timer.h"

namespace wv {

namespace {
constexpr size_t kStreamChunk = 256;  // stream samples resampled at a time
}

uint8_t InputResampler::Read(uint64_t periods, uint32_t newDivisor) {
  if (!resampler || newDivisor != divisor) {
    // A new tick rate starts the stream's time afresh at this read.
    divisor = newDivisor;
    resampler = std::make_unique<BandLimitedResampler>(rate, double(kTimerClockHz) / divisor, followsDrift);
    ready.clear(), readyNext = 0;
    nextTickAt = periods;
  }
  // One output per tick: ticks that went by without a read (between runs)
  // take theirs too, so the stream keeps the timer's time.
  for (; nextTickAt <= periods; nextTickAt += divisor) {
    if (readyNext == ready.size() && !Refill()) {
      nextTickAt = periods + divisor;  // the stream ran dry: hold its last sample
      break;
    }
    latest = ready[readyNext++];
  }
  return uint8_t(std::clamp(std::lround(latest * 128 + 128), 0L, 255L));
}

bool InputResampler::Refill() {
  ready.clear(), readyNext = 0;
  while (ready.empty()) {
    stream.clear();
    for (float s; stream.size() < kStreamChunk && pull(s);) stream.push_back(s);
    if (stream.empty()) return false;
    resampler->Process(stream.data(), stream.size(), ready);
  }
  return true;
}

void InputResampler::SetRatioCorrection(double factor) {
  if (resampler) resampler->SetRatioCorrection(factor);
}

}  // namespace wv
