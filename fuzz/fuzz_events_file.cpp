// The events file: parsed, and when it parses, run through the editor from
// a fresh start, with the editor's bounds checked after every command.
#include <string>

#include "fuzz/fuzz_harness.h"
#include "shell/main_loop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wv;
  fuzz::FuzzDirectory();
  ParsedScript script = ParseEventsText(std::string(reinterpret_cast<const char*>(data), size));
  if (!script.error.empty() || script.events.empty()) return 0;
  // Keep each run short: a few hundred events over at most a few seconds.
  if (script.events.size() > 300 || script.events.back().atMicros > 3000000) return 0;
  for (const ScriptEvent& e : script.events)
    if (e.kind == ScriptEvent::Screenshot || e.kind == ScriptEvent::State) return 0;
  fuzz::FuzzEditor editor({"/C1"});
  if (editor.StartUp()) std::abort();
  editor.frontEnd.SetEvents(std::move(script.events));
  try {
    for (;;) {
      MainLoopPass(editor.ed);
      editor.ed.QuitRequested = false;
      fuzz::RequireInvariants(editor.ed, "a command");
    }
  } catch (const fuzz::ScriptEnded&) {
  }
  return 0;
}
