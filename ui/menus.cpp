#include "ui/menus.h"

#include "shell/editor.h"

namespace wv {

int16_t RunMenu(Editor&) { return -1; }
CommandCode MenuCodeToCommand(int16_t) { return kNoCommand; }
void PadMenuItems(Editor&) {}

}  // namespace wv
