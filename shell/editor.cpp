/*
 * Connects the page indicator and undo question once the editor's members exist.
 */
#include "shell/editor.h"

#include "shell/page_indicator.h"
#include "shell/undo_commands.h"

namespace wv {

Editor::Editor(Machine& machine) : machine(machine) {
  ConnectPageIndicator(*this);
  ConnectUndoQuestion(*this);
}

}  // namespace wv
