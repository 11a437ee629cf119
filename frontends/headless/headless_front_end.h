// The front end of scripted runs: no window and no sound card. Input comes
// from an events file on an emulated clock, so every run is the same.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontends/headless/events_file.h"
#include "platform/front_end.h"
#include "platform/timer.h"

namespace wv {

class Machine;

class HeadlessFrontEnd : public FrontEnd {
 public:
  void Attach(Machine& machine) { this->machine = &machine; }
  void SetEvents(std::vector<ScriptEvent> events) { script = std::move(events), next = 0; }

  void WaitForInput() override;
  void PollInput() override;

  uint64_t NowMicros() const { return nowMicros; }
  // The emulated clock in periods of the timer's input clock.
  uint64_t TimerPeriods() const { return nowMicros * kTimerClockHz / 1000000; }
  bool Finished() const { return next >= script.size(); }
  // What happens when the script runs out while the program waits; the
  // program's own run ends as after quit.
  std::function<void()> onScriptEnd;

 private:
  // Hands over the events that are due; returns whether any was handed over.
  bool Deliver(bool waiting);

  Machine* machine = nullptr;
  std::vector<ScriptEvent> script;
  size_t next = 0;
  uint64_t nowMicros = 0;
  bool runStoppedAtEnd = false;
};

}  // namespace wv
