// The front end of scripted runs: no window and no sound card. Input comes
// from an events file on an emulated clock, so every run is the same.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "frontends/headless/script_clock.h"
#include "frontends/script/script_player.h"
#include "host/front_end.h"

namespace wv {

class Machine;

class HeadlessFrontEnd : public FrontEnd, private ScriptTarget {
 public:
  void Attach(Machine& machine) { this->machine = &machine; }
  void SetEvents(std::vector<ScriptEvent> events) { player.SetEvents(std::move(events)); }
  void SetEvents(std::unique_ptr<EventsReader> file) { player.SetEvents(std::move(file)); }

  void WaitForInput() override;
  void PollInput() override;
  // A signal noted while the program was busy (in the shell, or with the
  // script's next keys already in the buffer) ends it before one more event.
  void BeforeEvent() override;
  TimeBase& Time() override { return clock; }

  uint64_t NowMicros() const { return clock.Micros(); }
  // The emulated clock in periods of the timer's input clock.
  uint64_t TimerPeriods() const { return clock.Periods(); }
  bool Finished() { return player.Finished(); }
  // How many `screenshot` and `state` files could not be written.
  int FailedSnapshots() const { return player.FailedSnapshots(); }
  // What happens when the script runs out while the program waits; when
  // empty, the program is asked to shut down as after quit (status 0).
  std::function<void()> onScriptEnd;

 private:
  // Hands over the events that are due; returns whether any was handed over.
  bool Deliver(bool waiting);

  uint64_t ScriptMicros() const override { return clock.Micros(); }
  void PressKey(BiosKey key) override;
  void SetMouse(int x, int y, int16_t buttons) override;
  int16_t Buttons() const override { return buttons; }
  bool DropFile(const std::string& path) override;
  bool TurnWheel(int notches) override;

  Machine* machine = nullptr;
  ScriptPlayer player;
  ScriptClock clock;
  int16_t buttons = 0;  // only the script moves the mouse here
  bool runStoppedAtEnd = false;
};

}  // namespace wv
