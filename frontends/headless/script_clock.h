// The headless front end's time: emulated time passes only as the script
// says (up to its next event while the program waits, a millisecond a poll
// during a sound run), so every run is the same. No card plays behind it:
// the sound made up to the script's moment is heard at that moment.
#pragma once
#include <cstdint>
#include <optional>

#include "host/time_base.h"
#include "machine/timer.h"

namespace wv {

class ScriptClock : public TimeBase {
 public:
  uint64_t Micros() const { return micros; }
  // In periods of the timer's input clock; in two parts, so no product
  // overflows however long the script.
  uint64_t Periods() const {
    return micros / kMicrosPerSecond * kTimerClockHz +
           micros % kMicrosPerSecond * kTimerClockHz / kMicrosPerSecond;
  }
  void Advance(uint64_t byMicros) { micros += byMicros; }
  void MoveTo(uint64_t atMicros) { micros = atMicros; }

  uint64_t HeardAt() const override { return Periods(); }
  void DropUnplayed() override {}
  void WakeWhenHeard(std::optional<uint64_t>) override {}

 private:
  static constexpr uint64_t kMicrosPerSecond = 1000000;

  uint64_t micros = 0;
};

}  // namespace wv
