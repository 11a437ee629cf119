// The status panel and the one redraw entry of the screen.
#pragma once
#include <cstdint>

namespace wv {

struct Editor;

// 9 frame without waveform, 0 frame and waveform, 1 waveform and fields,
// 2 all fields, 3 the Pos field; any other level draws nothing. Every call
// first recomputes the zoom.
void RefreshScreen(Editor& ed, int16_t level);

}  // namespace wv
