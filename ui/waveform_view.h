// The waveform band: the sample drawn for the view, the area highlight and
// the pointer line.
#pragma once
#include <cstdint>

#include "machine/video_adapter.h"
#include "ui/screen.h"
#include "ui/view.h"

namespace wv {

struct Ui;

// Whether pixel line y lies inside the waveform band, its frame lines left
// out: where the mouse marks and points.
constexpr bool InWaveformBand(int16_t y) { return y > kWaveformTop && y < kWaveformBottom; }
// The zoom (bytes a column) that RefreshScreen gives a view of that width
// (View End - View Begin): the width spread over the screen's columns.
constexpr int32_t ZoomOfWidth(int32_t width) { return width / kScreenWidth + 1; }
// The sample offset under screen column x.
inline int32_t OffsetUnderMouse(const View& view, int16_t x) {
  return int32_t(x) * view.Zoom + view.ViewBegin;
}

// The pixel line of a sample byte: 0 on the top line, 128 on the centre line,
// 255 on line 207.
constexpr int16_t SampleRow(uint8_t value) { return int16_t(16 + 3 * value / 4); }

// The screen column of a sample offset (outside 0..639 when off the view).
// A zoom left below 1 by a view behind the end of a shortened sample counts
// as 1, as in the redraw, instead of dividing by 0.
int32_t ColumnOf(const Ui& ui, int32_t offset);

// The waveform part of RefreshScreen(kRefreshWaveform): one byte per column from View Begin
// in steps of the zoom. Gives way to a waiting key (DrawInterrupted), else
// sets View End to the last offset drawn.
void RedrawWaveform(Ui& ui);
// Brings the highlight up to the area marks and toggles the pointer line.
void UpdateAreaAndPointer(Ui& ui);

}  // namespace wv
