// The `screenshot` and `state` lines of an events script, and the screenshot
// a run ends with.
#pragma once
#include <string>

#include "frontends/script/events_file.h"

namespace wv {

class Machine;

// Writes the screen as a PNG; says so on standard error when the file cannot
// be written, and returns false.
bool SaveScreenshot(const Machine& machine, const std::string& path);

// Writes the screen as a PNG, or the program's values as JSON, to the
// event's file; says so on standard error when the file cannot be written,
// and returns false.
bool TakeScriptSnapshot(Machine& machine, const ScriptEvent& event);

}  // namespace wv
