// What a front end (a real window, or the headless script runner) provides to
// the machine: input delivery. Screens and sound are read from the machine's
// devices by the front end itself.
#pragma once

namespace wv {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Blocks until at least one key event or mouse change has been handed to
  // the keyboard buffer or the mouse driver.
  virtual void WaitForInput() = 0;
  // Hands over whatever has arrived, without blocking. This is a poll point:
  // keyboard and mouse hooks run from here.
  virtual void PollInput() = 0;
};

}  // namespace wv
