// Draw mode (p): while it is on, the left button draws the sample in the
// waveform band instead of marking an area.
#pragma once
#include "ui/command_codes.h"

namespace wv {

struct Editor;

void ToggleDrawMode(Editor& ed);
// One stroke, from the left button's press in the band to its release: the
// bytes under the pointer's path take the levels of its heights, as one undo
// step. Gives the key that ended the stroke before the release, for the
// main loop to run, or kMouseEvent.
CommandCode DrawStroke(Editor& ed);

}  // namespace wv
