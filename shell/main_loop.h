// The main loop: keys and mouse events become command codes.
#pragma once
#include <cstdint>

#include "ui/command_codes.h"

namespace wv {

struct Editor;

// The command of the panel button at (x, y), or kMouseEvent for none.
CommandCode PanelButtonAt(int16_t x, int16_t y);
// Sample offset under mouse column x.
int32_t OffsetUnderMouse(const Editor& ed, int16_t x);
void MainLoopPass(Editor& ed);
void RunMainLoop(Editor& ed);

}  // namespace wv
