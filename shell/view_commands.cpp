#include "shell/view_commands.h"

#include "shell/editor.h"

namespace wv {

void ViewAll(Editor&) {}
void ZoomArea(Editor&) {}
void UnZoom(Editor&) {}
void InZoom(Editor&) {}
void ZoomAreaBegin(Editor&) {}
void ZoomAreaEnd(Editor&) {}
void ToggleDisplay(Editor&) {}
void Redraw(Editor&) {}
void MovePointer(Editor&, CommandCode) {}

}  // namespace wv
