/*
 * Writes the picture or state file an event asks for; a failure is only printed, and the caller
 * gets no result to test.
 */
#include "frontends/script_snapshot.h"

#include <cstdio>
#include <fstream>

#include "frontends/png_writer.h"
#include "platform/machine.h"

namespace wv {

void TakeScriptSnapshot(Machine& machine, const ScriptEvent& event) {
  if (event.kind == ScriptEvent::Screenshot) {
    if (!WriteScreenPng(machine.video, event.path))
      std::fprintf(stderr, "wv: cannot write screenshot %s\n", event.path.c_str());
  } else if (event.kind == ScriptEvent::State) {
    std::ofstream out(event.path, std::ios::binary | std::ios::trunc);
    // Without describeState set, the file holds an empty JSON object rather than nothing.
    out << (machine.describeState ? machine.describeState() : "{}") << "\n";
    if (!out) std::fprintf(stderr, "wv: cannot write state %s\n", event.path.c_str());
  }
}

}  // namespace wv
