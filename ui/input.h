// Waiting for input: the one wait of every modal loop (the main loop, menus,
// dialogs, prompts, sound runs), and where the mouse may go.
#pragma once
#include <functional>

#include "ui/command_codes.h"

namespace wv {

struct Ui;

// Waits for one key, or one press, release or move with a button held. The
// front end may end the program first (ShutDownRequest), even with a key
// waiting.
// Side effect: a waveform redraw that a waiting key cut short
// (DrawInterrupted) is finished first, area and pointer included, unless
// another key is already waiting. A dialog that has drawn over the waveform
// calls EnterDialog before its first wait, so the redraw does not land on it.
// `settled`, when given, is called then, with the screen up to date.
CommandCode WaitEvent(Ui& ui, const std::function<void()>& settled = {});

// What every dialog does on entry: forgets a cut-short redraw, which its box
// would otherwise have painted over by the next WaitEvent.
void EnterDialog(Ui& ui);

// false: the whole screen; true: pinned on the STOP panel while sound runs.
void SetMouseRange(Ui& ui, bool pinned);

}  // namespace wv
