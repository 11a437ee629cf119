// Stand-in for the BIOS keyboard service and the keyboard interrupt: keys
// typed on the front end queue up as (ASCII byte, scan code) pairs.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>

namespace wv {

class FrontEnd;

struct BiosKey {
  uint8_t ascii;
  uint8_t scan;
};

class KeyboardBuffer {
 public:
  explicit KeyboardBuffer(FrontEnd& frontEnd) : frontEnd(frontEnd) {}

  // BIOS interrupt 16h: is a key waiting (lets the front end deliver first).
  bool KeyWaiting();
  // BIOS interrupt 16h: blocking read.
  BiosKey ReadKey();
  void Clear() { queue.clear(); }

  // Front end side: the interrupt of a key going down puts it in the buffer
  // (when it has a code); going up only raises the interrupt.
  void KeyDown(uint8_t ascii, uint8_t scan, bool buffered = true);
  void KeyUp();
  // BIOS interrupt 16h function 05h: a keystroke stored by software, straight
  // into the buffer; no key moved, so no keyboard interrupt.
  void StoreKey(BiosKey key) { queue.push_back(key); }
  bool Empty() const { return queue.empty(); }
  size_t Held() const { return queue.size(); }

  // Code run at every keyboard interrupt (press and release), before the key
  // reaches the buffer, as a hooked interrupt 9 would.
  std::function<void()> interruptHook;

 private:
  FrontEnd& frontEnd;
  std::deque<BiosKey> queue;
};

}  // namespace wv
