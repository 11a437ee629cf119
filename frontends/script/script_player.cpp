#include "frontends/script/script_player.h"

#include "frontends/script/script_snapshot.h"
#include "machine/machine.h"

namespace wv {

bool ScriptPlayer::Deliver(Machine& machine, ScriptTarget& target, bool waiting) {
  bool delivered = false;
  while (next < script.size() && script[next].atMicros <= target.ScriptMicros()) {
    const ScriptEvent& e = script[next];
    if (e.kind == ScriptEvent::Key) {
      target.PressKey(e.key);
      machine.keyboard.KeyUp();
      delivered = true;
      ++next;
      continue;
    }
    // Everything else waits until the keys before it have been taken; at a
    // poll of a sound run, which takes none, only where the rules say so.
    if ((waiting || rules.othersWaitForKeysWhilePolling) && !machine.keyboard.Empty()) break;
    if (e.kind == ScriptEvent::Mouse && !waiting && rules.movesWaitForWaits && e.buttons == target.Buttons())
      break;
    ++next;
    if (e.kind == ScriptEvent::Mouse) {
      target.SetMouse(e.x, e.y, int16_t(e.buttons));
      return true;  // one mouse change per delivery, so none is missed
    }
    if (e.kind == ScriptEvent::Drop || e.kind == ScriptEvent::Wheel) {
      if (e.kind == ScriptEvent::Drop ? target.DropFile(e.path) : target.TurnWheel(e.notches)) return true;
      continue;
    }
    if (!TakeScriptSnapshot(machine, e)) ++failedSnapshots;
  }
  return delivered;
}

std::optional<uint64_t> ScriptPlayer::NextDueMicros() const {
  if (Finished()) return std::nullopt;
  return script[next].atMicros;
}

}  // namespace wv
