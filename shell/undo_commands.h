// Undo (CTRL-Z) and redo (CTRL-Y), and the question before a change too
// large for the undo history.
#pragma once

namespace wv {

struct Editor;

void Undo(Editor& ed);
void Redo(Editor& ed);
// The history asks through the message box, y or Y to go on.
void ConnectUndoQuestion(Editor& ed);

}  // namespace wv
