#include "sound/play_commands.h"

#include "shell/editor.h"

namespace wv {

void PlayCommand(Editor&, CommandCode) {}
void ChangeSpeed(Editor&, CommandCode) {}
void ToggleLoop(Editor&) {}
void TogglePlayMode(Editor&) {}

}  // namespace wv
