// Stand-in for the resident mouse driver (interrupt 33h). The front end feeds
// it the pointer and button states; the editor calls the driver functions.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>

namespace wv {

struct MouseRegisters {
  int16_t bx = 0, cx = 0, dx = 0;
};

class MouseDriver {
 public:
  // Function 0: reset; AX is 0xFFFF when a driver is installed, else 0.
  int16_t Reset();
  void ShowPointer();  // function 1
  void HidePointer();  // function 2
  // Function 3: BX buttons, CX x, DX y. Button changes that arrived since the
  // last call come out one per call, so a quick click is never lost.
  MouseRegisters ReadState();
  void SetPosition(int16_t x, int16_t y);             // function 4
  void SetHorizontalRange(int16_t min, int16_t max);  // function 7
  void SetVerticalRange(int16_t min, int16_t max);    // function 8
  // Function 0Ch: with mask 2 the routine runs whenever the left button goes
  // down; mask 0 ends the calls.
  void SetUserRoutine(uint16_t callMask, std::function<void()> routine);

  // Front end side.
  bool installed = true;
  void Move(int x, int y);
  void Buttons(int16_t buttons);
  bool PointerVisible() const { return installed && visibility == 0; }
  int16_t X() const { return x; }
  int16_t Y() const { return y; }

 private:
  struct State {
    int16_t x, y, buttons;
  };
  int16_t Clamp(int value, int16_t min, int16_t max) const;

  int visibility = -1;  // the driver's counter: shown at 0
  int16_t x = 0, y = 0, buttons = 0;
  int16_t minX = 0, maxX = 639, minY = 0, maxY = 199;
  std::deque<State> pending;  // button changes not yet read by function 3
  uint16_t callMask = 0;
  std::function<void()> userRoutine;
};

}  // namespace wv
