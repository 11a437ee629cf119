/*
 * Stands between the front end, which reports moves and buttons, and the program, which asks for
 * them. Both share one position, held within the set ranges. Button changes are also queued with
 * the place they happened, while moves just overwrite the position.
 */
#include "machine/mouse_driver.h"

#include <algorithm>

namespace wv {

int16_t MouseDriver::Reset() {
  if (!installed) return 0;
  visibility = -1;
  pending.clear();
  x = 320, y = 100;
  minX = 0, maxX = 639, minY = 0, maxY = 199;
  callMask = 0;
  userRoutine = nullptr;
  return int16_t(0xFFFF);
}

// The counter stops at 0, so extra shows are not saved up, but hides are: after two hides from 0
// it takes two shows.
void MouseDriver::ShowPointer() {
  if (visibility < 0) ++visibility;
}

void MouseDriver::HidePointer() { --visibility; }

MouseRegisters MouseDriver::ReadState() {
  // Oldest change first, with its own position; the live state is given once the queue is empty.
  if (!pending.empty()) {
    const State s = pending.front();
    pending.pop_front();
    return {s.buttons, s.x, s.y};
  }
  return {buttons, x, y};
}

int16_t MouseDriver::Clamp(int value, int16_t min, int16_t max) const {
  return int16_t(std::clamp(value, int(min), int(std::max(min, max))));
}

void MouseDriver::SetPosition(int16_t newX, int16_t newY) {
  x = Clamp(newX, minX, maxX);
  y = Clamp(newY, minY, maxY);
  pending.clear();
}

void MouseDriver::SetHorizontalRange(int16_t min, int16_t max) {
  minX = std::min(min, max), maxX = std::max(min, max);
  x = Clamp(x, minX, maxX);
}

void MouseDriver::SetVerticalRange(int16_t min, int16_t max) {
  minY = std::min(min, max), maxY = std::max(min, max);
  y = Clamp(y, minY, maxY);
}

void MouseDriver::SetUserRoutine(uint16_t mask, std::function<void()> routine) {
  callMask = mask;
  userRoutine = mask ? std::move(routine) : nullptr;
}

void MouseDriver::Move(int newX, int newY) {
  x = Clamp(newX, minX, maxX);
  y = Clamp(newY, minY, maxY);
}

void MouseDriver::Buttons(int16_t newButtons) {
  if (!installed || newButtons == buttons) return;
  // Bit 0 is the left button: going from 2 to 3 is a press, from 1 to 3 is not.
  const bool leftWentDown = (newButtons & 1) && !(buttons & 1);
  buttons = newButtons;
  pending.push_back({x, y, buttons});
  // Called after the change is queued, so a routine that reads the state can find it.
  if (leftWentDown && (callMask & 2) && userRoutine) userRoutine();
}

}  // namespace wv
