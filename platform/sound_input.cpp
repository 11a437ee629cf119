#include "platform/sound_input.h"

#include <algorithm>
#include <cmath>

#include "platform/timer.h"

namespace wv {

uint8_t InputResampler::Read(uint64_t periods) {
  if (!started) started = true, startPeriods = periods;
  // Stream samples due by now: those whose moment has come.
  const uint64_t due = (periods - startPeriods) * rate / kTimerClockHz + 1;
  float sum = 0;
  int count = 0;
  for (float s; taken < due && pull(s); ++taken) sum += s, ++count, latest = s;
  if (taken < due) taken = due;  // the stream ran dry; keep its time
  const float v = count ? sum / float(count) : latest;
  return uint8_t(std::clamp(std::lround(v * 128 + 128), 0L, 255L));
}

}  // namespace wv
