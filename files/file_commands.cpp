#include "files/file_commands.h"

#include "shell/editor.h"

namespace wv {

void LoadSample(Editor&) {}
void MergeSample(Editor&) {}
void LoadOriginal(Editor&) {}
void SaveSample(Editor&) {}
void SaveBlock(Editor&) {}

}  // namespace wv
