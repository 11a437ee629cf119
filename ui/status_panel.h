// The status panel and the one redraw entry of the screen.
#pragma once
#include <cstdint>

#include "ui/command_codes.h"

namespace wv {

struct Ui;

// What RefreshScreen draws; the numbers are the design's levels. Any other
// level draws nothing.
enum RefreshLevel : int16_t {
  kRefreshAll = 0,             // frame, waveform and fields
  kRefreshWaveform = 1,        // waveform, then all fields
  kRefreshFields = 2,          // all fields
  kRefreshPos = 3,             // the Pos field only
  kRefreshAllButWaveform = 9,  // frame and fields, the waveform left as it is
};

// The one redraw entry of the screen. Every call first recomputes the zoom.
void RefreshScreen(Ui& ui, RefreshLevel level);

// The command of the panel button at pixel (x, y), or kMouseEvent for none.
CommandCode PanelButtonAt(int16_t x, int16_t y);

}  // namespace wv
