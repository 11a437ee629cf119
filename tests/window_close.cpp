/*
 * Sends a window the close request of the WM_DELETE_WINDOW protocol over an X connection of its
 * own, opened and closed within the call.
 */
#include "tests/window_close.h"

#include <X11/Xlib.h>

namespace wv::testing {

bool CloseWindow(const std::string& display, const std::string& window) {
  Display* connection = XOpenDisplay(display.c_str());
  if (!connection) return false;
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = std::stoul(window);
  close.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
  // Format 32 makes the server treat the data as longs, matching data.l below.
  close.xclient.format = 32;
  close.xclient.data.l[0] = long(XInternAtom(connection, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(connection, close.xclient.window, False, NoEventMask, &close) != 0;
  XSync(connection, False);
  XCloseDisplay(connection);
  return sent;
}

}  // namespace wv::testing
