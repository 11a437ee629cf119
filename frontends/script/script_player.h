// Plays an events script into the machine for either front end: hands over
// the events that are due, in order, by the rules below.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontends/script/events_file.h"

namespace wv {

class Machine;

// Where the due events go, and the clock their times are on.
class ScriptTarget {
 public:
  virtual ~ScriptTarget() = default;
  // The script's clock: emulated or wall time, in microseconds.
  virtual uint64_t ScriptMicros() const = 0;
  // A key press; the player releases it right after.
  virtual void PressKey(BiosKey key) = 0;
  virtual void SetMouse(int x, int y, int16_t buttons) = 0;
  // The buttons as the machine has them now.
  virtual int16_t Buttons() const = 0;
  // A file dropped onto the window, a turn of the wheel; true when the
  // program took it.
  virtual bool DropFile(const std::string& path) = 0;
  virtual bool TurnWheel(int notches) = 0;
};

// How a front end's input beside the script shapes delivery.
struct ScriptRules {
  // Events after a key wait until it has been taken even while the program
  // only polls: real keys may be in the buffer too.
  bool othersWaitForKeysWhilePolling = false;
  // The program reads the mouse before it waits: a move alone handed over
  // between two polls would be overwritten by the next, so it waits for a
  // wait. Button changes queue up in the driver and may come at any poll.
  bool movesWaitForWaits = false;
};

// The events come from a file as they are wanted, so the questions below
// may read it; a malformed line there ends the run, named on standard
// error, with status 2 (a ShutDownRequest from the front end's wait or poll).
class ScriptPlayer {
 public:
  explicit ScriptPlayer(ScriptRules rules = {}) : rules(rules) {}
  void SetEvents(std::vector<ScriptEvent> events);
  void SetEvents(std::unique_ptr<EventsReader> file);

  // Hands over the events due by the target's clock; true when a key or a
  // mouse change reached the machine. waiting: called where the program
  // waits for input, not at a poll.
  bool Deliver(Machine& machine, ScriptTarget& target, bool waiting);

  // When the next event is due; nothing when the script is over.
  std::optional<uint64_t> NextDueMicros();
  bool Finished() { return !Next(); }
  // How many `screenshot` and `state` files could not be written.
  int FailedSnapshots() const { return failedSnapshots; }

 private:
  // The next event, read from the file when none is waiting; null when the
  // script is over.
  const ScriptEvent* Next();

  ScriptRules rules;
  std::deque<ScriptEvent> script;  // read and not yet handed over
  std::unique_ptr<EventsReader> file;
  int failedSnapshots = 0;
};

}  // namespace wv
