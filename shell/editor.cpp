#include "shell/editor.h"

#include "shell/undo_commands.h"
#include "ui/page_indicator.h"

namespace wv {

Editor::Editor(Machine& machine) : machine(machine) {
  ConnectPageIndicator(*this);
  ConnectUndoQuestion(*this);
}

void KeepMarksInSample(Editor& ed) {
  if (!AreaMarked(ed)) return;
  ed.AreaBegin = ClampIntoSample(ed, ed.AreaBegin);
  ed.AreaEnd = std::max(ClampIntoSample(ed, ed.AreaEnd), ed.AreaBegin);
}

}  // namespace wv
