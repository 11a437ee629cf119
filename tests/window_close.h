// Closing a window from outside, as a window manager does; apart from the
// other window helpers, so Xlib's names (None, Bool, Status...) stay in its
// source.
#pragma once
#include <string>

namespace wv::testing {

// Asks the window (its id, as xdotool prints it) on the X display to close,
// as a window manager's close button does (the WM_DELETE_WINDOW protocol);
// false when the display cannot be reached or the request not sent.
bool CloseWindow(const std::string& display, const std::string& window);

}  // namespace wv::testing
