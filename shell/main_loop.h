// The main loop: keys and mouse events become command codes.
#pragma once
#include <cstdint>

#include "shell/command_codes.h"

namespace wv {

struct Editor;

// Waits for one key, or one press, release or move with a button held.
CommandCode WaitEvent(Editor& ed);
// 0: the whole screen; 1: pinned on the STOP panel while sound runs.
void SetMouseRange(Editor& ed, int16_t pinned);
// The command of the panel button at (x, y), or kMouseEvent for none.
CommandCode PanelButtonAt(int16_t x, int16_t y);
// Sample offset under mouse column x.
int32_t OffsetUnderMouse(const Editor& ed, int16_t x);
void MainLoopPass(Editor& ed);
void RunMainLoop(Editor& ed);

}  // namespace wv
