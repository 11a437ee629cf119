#include "frontends/script/script_player.h"

#include <cstdio>

#include "frontends/script/script_snapshot.h"
#include "host/front_end.h"
#include "machine/machine.h"

namespace wv {

namespace {
// A malformed line ends the run as a bad start does.
constexpr int kMalformedLineStatus = 2;
// Keys typed ahead wait while as many as the longest line types are in the
// buffer, so a script that never ends fills no more than that.
constexpr size_t kMostKeysAhead = kMaxEventsLineBytes;
}  // namespace

void ScriptPlayer::SetEvents(std::vector<ScriptEvent> events) {
  script.assign(events.begin(), events.end());
  file.reset();
}

void ScriptPlayer::SetEvents(std::unique_ptr<EventsReader> events) {
  script.clear();
  file = std::move(events);
}

const ScriptEvent* ScriptPlayer::Next() {
  if (script.empty() && file && !file->ReadMore(script) && !file->Error().empty()) {
    std::fprintf(stderr, "wv: %s\n", file->Error().c_str());
    file.reset();
    throw ShutDownRequest{kMalformedLineStatus};
  }
  return script.empty() ? nullptr : &script.front();
}

bool ScriptPlayer::Deliver(Machine& machine, ScriptTarget& target, bool waiting) {
  bool delivered = false;
  for (const ScriptEvent* next; (next = Next()) && next->atMicros <= target.ScriptMicros();) {
    const ScriptEvent e = *next;
    if (e.kind == ScriptEvent::Key) {
      if (machine.keyboard.Held() >= kMostKeysAhead) break;
      script.pop_front();
      target.PressKey(e.key);
      machine.keyboard.KeyUp();
      delivered = true;
      continue;
    }
    // Everything else waits until the keys before it have been taken; at a
    // poll of a sound run, which takes none, only where the rules say so.
    if ((waiting || rules.othersWaitForKeysWhilePolling) && !machine.keyboard.Empty()) break;
    if (e.kind == ScriptEvent::Mouse && !waiting && rules.movesWaitForWaits && e.buttons == target.Buttons())
      break;
    script.pop_front();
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

std::optional<uint64_t> ScriptPlayer::NextDueMicros() {
  const ScriptEvent* next = Next();
  if (!next) return std::nullopt;
  return next->atMicros;
}

}  // namespace wv
