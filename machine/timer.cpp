#include "machine/timer.h"

namespace wv {

void ProgrammableTimer::WriteControl(uint8_t value) {
  const int channel = value >> 6;
  if (channel > 2) return;  // read-back commands are not used
  const uint8_t access = (value >> 4) & 3;
  if (access == 0) return;  // counter latch
  channels[channel].access = access;
  channels[channel].highNext = access == 2;
}

void ProgrammableTimer::WriteCounter(int channel, uint8_t value) {
  Channel& c = channels[channel];
  uint32_t loaded;
  if (c.access == 3 && !c.highNext) {
    c.low = value;
    c.highNext = true;
    return;
  }
  if (c.access == 3) {
    loaded = uint32_t(value) << 8 | c.low;
    c.highNext = false;
  } else {
    loaded = c.access == 1 ? value : uint32_t(value) << 8;
  }
  if (channel == 0) {
    // A new divisor starts a fresh period from now.
    divisor = CountOf(loaded);
    nextTick = now + divisor;
    if (interrupt8) ++handlerStarts;
  } else if (channel == 2 && onChannel2Load) {
    onChannel2Load(CountOf(loaded), c.access == 1);
  }
}

void ProgrammableTimer::Out(uint16_t port, uint8_t value) {
  if (port == kTimerControlPort)
    WriteControl(value);
  else
    WriteCounter(port - kTimerCounter0Port, value);
}

void ProgrammableTimer::RunUntil(uint64_t periods) {
  if (periods <= now) return;
  while (interrupt8 && nextTick <= periods) {
    now = nextTick;
    nextTick += divisor;
    interrupt8();
  }
  // Ticks nobody listens to are skipped whole, keeping the phase.
  if (nextTick <= periods) nextTick += ((periods - nextTick) / divisor + 1) * divisor;
  now = periods;
}

}  // namespace wv
