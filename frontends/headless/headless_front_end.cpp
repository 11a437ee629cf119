#include "frontends/headless/headless_front_end.h"

#include <cstdio>

#include "frontends/script_snapshot.h"
#include "platform/machine.h"

namespace wv {

namespace {
constexpr uint64_t kPollMicros = 1000;  // emulated time per poll during a sound run
}

bool HeadlessFrontEnd::Deliver(bool waiting) {
  KeyboardBuffer& keyboard = machine->keyboard;
  bool delivered = false;
  while (next < script.size()) {
    const ScriptEvent& e = script[next];
    if (e.atMicros > nowMicros) {
      if (!waiting || delivered) break;
      nowMicros = e.atMicros;  // nothing to do until then
    }
    if (e.kind == ScriptEvent::Key) {
      keyboard.KeyDown(e.key.ascii, e.key.scan);
      keyboard.KeyUp();
      delivered = true;
      ++next;
      continue;
    }
    // Everything else waits until the keys before it have been taken; a
    // sound run takes none, so while one polls it waits for nothing.
    if (waiting && !keyboard.Empty()) break;
    if (e.kind == ScriptEvent::Mouse) {
      machine->mouse.Move(e.x, e.y);
      machine->mouse.Buttons(int16_t(e.buttons));
      ++next;
      return true;  // one mouse change per delivery, so none is missed
    }
    TakeScriptSnapshot(*machine, e);
    ++next;
  }
  return delivered;
}

void HeadlessFrontEnd::WaitForInput() {
  const bool delivered = Deliver(true);
  machine->CatchUp(TimerPeriods());
  if (delivered) return;
  if (Finished() && onScriptEnd) onScriptEnd();
}

void HeadlessFrontEnd::PollInput() {
  // Emulated time passes at polls only while a timer handler runs.
  if (!machine->timer.HandlerInstalled()) return;
  nowMicros += kPollMicros;
  machine->CatchUp(TimerPeriods());
  Deliver(false);
  // Out of events during a run: it is stopped as by a key.
  if (Finished() && !runStoppedAtEnd) {
    runStoppedAtEnd = true;
    machine->keyboard.KeyDown(27, 1);
    machine->keyboard.KeyUp();
  }
}

}  // namespace wv
