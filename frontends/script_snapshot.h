// The `screenshot` and `state` lines of an events script, for both front ends.
#pragma once
#include "frontends/headless/events_file.h"

namespace wv {

class Machine;

// Writes the screen as a PNG, or the program's values as JSON, to the
// event's file; says so on standard error when the file cannot be written.
void TakeScriptSnapshot(Machine& machine, const ScriptEvent& event);

}  // namespace wv
