#include "ui/waveform_view.h"

#include "shell/editor.h"

namespace wv {

void RedrawWaveform(Editor&) {}
void UpdateAreaAndPointer(Editor&) {}

}  // namespace wv
