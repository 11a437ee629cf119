// The play commands and the sound settings keys.
#pragma once
#include "shell/command_codes.h"

namespace wv {

struct Editor;

// 32 play display, 97 play area, 101 loop test, 119 play all.
void PlayCommand(Editor& ed, CommandCode code);
// '+', '-', '<', '>'.
void ChangeSpeed(Editor& ed, CommandCode code);
void ToggleLoop(Editor& ed);
void TogglePlayMode(Editor& ed);

}  // namespace wv
