// The events file of scripted runs: one event a line, '#' at the start of a
// line or after a blank starts a comment.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine/keyboard_buffer.h"

namespace wv {

struct ScriptEvent {
  // End marks the moment a trailing `wait` runs out: nothing happens there,
  // but the script is not over before it.
  enum Kind { Key, Mouse, Screenshot, State, Drop, Wheel, End } kind = Key;
  uint64_t atMicros = 0;          // emulated time at which it takes effect
  BiosKey key{};                  // Key
  int x = 0, y = 0, buttons = 0;  // Mouse
  std::string path;               // Screenshot, State, Drop (the file dropped onto the window)
  int notches = 0;                // Wheel: 1 up (away from the user), -1 down
  int line = 0;
};

struct ParsedScript {
  std::vector<ScriptEvent> events;
  std::string error;  // names the malformed line; empty when all is well
};

// The name that stands for standard input.
constexpr const char* kStandardInput = "-";

ParsedScript ParseEventsText(const std::string& text);
// path: a file, or kStandardInput.
ParsedScript ParseEventsFile(const std::string& path);

}  // namespace wv
