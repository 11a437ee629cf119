// The pull-down menus.
#pragma once
#include <cstdint>

#include "shell/command_codes.h"

namespace wv {

struct Editor;

// 100 x menu + item for a choice, -1 for ESC, -2 for a release on no item.
int16_t RunMenu(Editor& ed);
CommandCode MenuCodeToCommand(int16_t menuCode);
// Start-up: item texts shorter than 15 characters are padded with blanks.
void PadMenuItems(Editor& ed);

}  // namespace wv
