#include "shell/editor.h"

#include "shell/undo_commands.h"
#include "ui/page_indicator.h"

namespace wv {

Editor::Editor(Machine& machine) : machine(machine) {
  ConnectPageIndicator(*this);
  ConnectUndoQuestion(*this);
}

}  // namespace wv
