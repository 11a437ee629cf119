/*
 * Writes the picture or state file an event asks for; a failed write becomes a line on standard
 * error and a false result.
 */
#include "frontends/script/script_snapshot.h"

#include <cstdio>
#include <fstream>

#include "frontends/script/png_writer.h"
#include "machine/machine.h"

namespace wv {

bool SaveScreenshot(const Machine& machine, const std::string& path) {
  if (WriteScreenPng(machine.video, path)) return true;
  std::fprintf(stderr, "wv: cannot write screenshot %s\n", path.c_str());
  return false;
}

bool TakeScriptSnapshot(Machine& machine, const ScriptEvent& event) {
  if (event.kind == ScriptEvent::Screenshot) return SaveScreenshot(machine, event.path);
  // Other kinds of event have nothing to write and count as success.
  if (event.kind != ScriptEvent::State) return true;
  std::ofstream out(event.path, std::ios::binary | std::ios::trunc);
  out << (machine.describeState ? machine.describeState() : "{}") << "\n";
  // Closing flushes the buffer, so a write that fails only then still shows in the test below.
  out.close();
  if (out) return true;
  std::fprintf(stderr, "wv: cannot write state %s\n", event.path.c_str());
  return false;
}

}  // namespace wv
