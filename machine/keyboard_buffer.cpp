/*
 * Queues keystrokes for the program, turning to the front end for input only when the queue is
 * empty.
 */
#include "machine/keyboard_buffer.h"

#include "host/front_end.h"

namespace wv {

bool KeyboardBuffer::KeyWaiting() {
  if (queue.empty()) frontEnd.PollInput();
  return !queue.empty();
}

BiosKey KeyboardBuffer::ReadKey() {
  while (queue.empty()) frontEnd.WaitForInput();
  const BiosKey key = queue.front();
  queue.pop_front();
  return key;
}

// The hook runs even for a key that is not buffered.
void KeyboardBuffer::KeyDown(uint8_t ascii, uint8_t scan, bool buffered) {
  if (interruptHook) interruptHook();
  if (buffered) queue.push_back({ascii, scan});
}

void KeyboardBuffer::KeyUp() {
  if (interruptHook) interruptHook();
}

}  // namespace wv
