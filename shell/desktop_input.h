// What the desktop hands the main loop beside keys and the mouse: a file
// dropped onto the window, the mouse wheel and the window's close; and the
// document's name and changed state it shows.
#pragma once
#include "ui/command_codes.h"

namespace wv {

struct Editor;

// WaitEvent as the main loop waits: a dropped file comes in as kFileDropped,
// the wheel as kWheelIn (up) and kWheelOut (down), a close as Q. Dialogs,
// menus and sound runs wait by WaitEvent alone, so what is dropped or turned
// then is ignored, and a close there ends the program at once
// (ShutDownRequest).
CommandCode WaitMainLoopEvent(Editor& ed);

}  // namespace wv
