// What a front end (a real window, or the headless script runner) provides to
// the machine: input delivery, and the time base its sound is heard by.
// Screens and sound are read from the machine's devices by the front end
// itself.
#pragma once

#include "host/time_base.h"

namespace wv {

// Thrown by a front end, from inside any of its calls below, when the
// program must end (window closed, no display, script run out): the editor's
// run catches it and shuts down as after quit, with this exit status.
struct ShutDownRequest {
  int status = 0;
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Blocks until at least one key event or mouse change has been handed to
  // the keyboard buffer or the mouse driver.
  virtual void WaitForInput() = 0;
  // Hands over whatever has arrived, without blocking. This is a poll point:
  // keyboard and mouse hooks run from here.
  virtual void PollInput() = 0;
  // Before the program takes an event, one already waiting included: where
  // a run that must take no more events ends.
  virtual void BeforeEvent() {}
  virtual TimeBase& Time() = 0;
  // Whether someone is there to answer what the program cannot settle
  // alone (a quit that would lose unsaved work): a window's user, not a
  // scripted run without one.
  virtual bool SomeoneToAsk() const { return false; }
};

}  // namespace wv
