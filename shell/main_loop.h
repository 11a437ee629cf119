// The main loop: keys and mouse events become command codes.
#pragma once
#include <cstdint>

#include "ui/command_codes.h"

namespace wv {

struct Editor;

void MainLoopPass(Editor& ed);
void RunMainLoop(Editor& ed);

}  // namespace wv
