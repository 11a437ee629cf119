// The events file of scripted runs: one event a line, '#' at the start of a
// line or after a blank starts a comment.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machine/keyboard_buffer.h"

namespace wv {

// The longest line an events file may hold.
constexpr size_t kMaxEventsLineBytes = 64 * 1024;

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

// Reads a script a line at a time, as its events are wanted: a script of any
// length, or one that never ends, holds no more than a line of it.
class EventsReader {
 public:
  // read(into, most): puts up to most more bytes of the script into `into`,
  // as many as there are; how many, 0 at its end. Files are named from the
  // directory the reader was made in.
  using Read = std::function<size_t(char* into, size_t most)>;
  explicit EventsReader(Read read);

  // Appends the events of the lines up to the next one that has any (at the
  // end, the End of a trailing wait); false when the script is over or a
  // line is malformed, which Error() then names.
  bool ReadMore(std::deque<ScriptEvent>& events);
  const std::string& Error() const { return error; }

 private:
  // The next line without its newline, no more of it than shows it too
  // long; false at the end.
  bool ReadLine(std::string& line);
  bool ParseLine(const std::string& raw, std::deque<ScriptEvent>& events);

  Read read;
  std::vector<char> buffer;
  size_t next = 0, filled = 0;  // the bytes of buffer not yet in a line
  std::filesystem::path startDirectory;
  int number = 0;       // of the line read last
  uint64_t now = 0;     // the emulated time the waits so far add up to
  uint64_t lastAt = 0;  // of the last event
  bool over = false;
  std::string error;
};

struct ParsedScript {
  std::vector<ScriptEvent> events;
  std::string error;  // names the malformed line; empty when all is well
};

// The name that stands for standard input.
constexpr const char* kStandardInput = "-";

// The whole of a script's text at once.
ParsedScript ParseEventsText(const std::string& text);
// The events file at path (a file, or kStandardInput) to be read as it is
// played; nothing, with error saying why, when it cannot be read.
std::unique_ptr<EventsReader> OpenEventsFile(const std::string& path, std::string& error);

}  // namespace wv
