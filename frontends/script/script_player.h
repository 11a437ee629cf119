// Plays an events script into the machine for either front end: hands over
// the events that are due, in order, by the rules below.
#pragma once
#include <cstddef>
#include <cstdint>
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

class ScriptPlayer {
 public:
  explicit ScriptPlayer(ScriptRules rules = {}) : rules(rules) {}
  void SetEvents(std::vector<ScriptEvent> events) { script = std::move(events), next = 0; }

  // Hands over the events due by the target's clock; true when a key or a
  // mouse change reached the machine. waiting: called where the program
  // waits for input, not at a poll.
  bool Deliver(Machine& machine, ScriptTarget& target, bool waiting);

  // When the next event is due; nothing when the script is over.
  std::optional<uint64_t> NextDueMicros() const;
  bool Finished() const { return next >= script.size(); }
  // How many `screenshot` and `state` files could not be written.
  int FailedSnapshots() const { return failedSnapshots; }

 private:
  ScriptRules rules;
  std::vector<ScriptEvent> script;
  size_t next = 0;
  int failedSnapshots = 0;
};

}  // namespace wv
