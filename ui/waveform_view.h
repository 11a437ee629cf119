// The waveform band: the sample drawn for the view, the area highlight and
// the pointer line.
#pragma once

namespace wv {

struct Editor;

void RedrawWaveform(Editor& ed);  // the waveform part of RefreshScreen(1)
void UpdateAreaAndPointer(Editor& ed);

}  // namespace wv
