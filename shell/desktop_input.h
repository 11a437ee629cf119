// What the desktop hands the main loop beside keys and the mouse: a file
// dropped onto the window and the mouse wheel; and the document's name and
// changed state it shows.
#pragma once
#include "ui/command_codes.h"

namespace wv {

struct Editor;

// WaitEvent as the main loop waits: a dropped file comes in as kFileDropped,
// the wheel as kWheelIn (up) and kWheelOut (down). Dialogs, menus and sound
// runs wait by WaitEvent alone, so what is dropped or turned then is ignored.
CommandCode WaitMainLoopEvent(Editor& ed);

}  // namespace wv
