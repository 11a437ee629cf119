#include "frontends/headless/headless_front_end.h"

#include "host/end_signals.h"
#include "machine/machine.h"

namespace wv {

namespace {
constexpr uint64_t kPollMicros = 1000;  // emulated time per poll during a sound run
constexpr int kScriptEndStatus = 0;     // a script that runs out ends the program as quit does
}  // namespace

void HeadlessFrontEnd::PressKey(BiosKey key) { machine->keyboard.KeyDown(key.ascii, key.scan); }

bool HeadlessFrontEnd::DropFile(const std::string& path) { return machine->desktop.FileDropped(path); }

bool HeadlessFrontEnd::TurnWheel(int notches) { return machine->desktop.WheelTurned(notches); }

void HeadlessFrontEnd::SetMouse(int x, int y, int16_t newButtons) {
  buttons = newButtons;
  machine->mouse.Move(x, y);
  machine->mouse.Buttons(buttons);
}

bool HeadlessFrontEnd::Deliver(bool waiting) {
  bool delivered = player.Deliver(*machine, *this, waiting);
  // The program waits and the next event comes later: nothing happens
  // until then, so the clock goes straight there.
  for (std::optional<uint64_t> due;
       waiting && !delivered && (due = player.NextDueMicros()) && *due > clock.Micros();) {
    clock.MoveTo(*due);
    delivered = player.Deliver(*machine, *this, waiting);
  }
  return delivered;
}

void HeadlessFrontEnd::BeforeEvent() { EndRunOnSignal(); }

void HeadlessFrontEnd::WaitForInput() {
  EndRunOnSignal();
  const bool delivered = Deliver(true);
  machine->CatchUp(clock.Periods());
  if (delivered || !Finished()) return;
  if (onScriptEnd) onScriptEnd();
  throw ShutDownRequest{kScriptEndStatus};
}

void HeadlessFrontEnd::PollInput() {
  EndRunOnSignal();
  // Emulated time passes at polls only while a timer handler runs.
  if (!machine->timer.HandlerInstalled()) return;
  clock.Advance(kPollMicros);
  machine->CatchUp(clock.Periods());
  Deliver(false);
  // Out of events during a run: it is stopped as by a key.
  if (Finished() && !runStoppedAtEnd) {
    runStoppedAtEnd = true;
    machine->keyboard.KeyDown(27, 1);
    machine->keyboard.KeyUp();
  }
}

}  // namespace wv
