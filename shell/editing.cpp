#include "shell/editing.h"

#include "shell/editor.h"

namespace wv {

void MarkBegin(Editor&) {}
void MarkEnd(Editor&) {}
void SelectAll(Editor&) {}
void UnmarkArea(Editor&) {}
void CutArea(Editor&) {}
void CopyArea(Editor&) {}
void PasteClipboard(Editor&) {}
void MixClipboard(Editor&) {}
void ClearMemory(Editor&) {}
void PasteEmptiness(Editor&) {}
void RemarkEndOfFile(Editor&) {}

}  // namespace wv
