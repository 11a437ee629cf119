// The waveform band: the sample drawn for the view (as a waveform, or as a
// spectrogram), the area highlight and the pointer line.
#pragma once
#include <cstdint>

#include "machine/video_adapter.h"
#include "ui/screen.h"
#include "ui/view.h"

namespace wv {

struct Ui;

constexpr int16_t kBandColumns = 640;

// Whether pixel line y lies inside the waveform band, its frame lines left
// out: where the mouse marks, points and draws.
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
// The byte the line display draws on pixel line y, y held inside the band:
// the lowest whose SampleRow is y (128 on the centre line).
constexpr uint8_t LevelAtRow(int16_t y) {
  const int inside = y <= kWaveformTop ? kWaveformTop + 1 : y >= kWaveformBottom ? kWaveformBottom - 1 : y;
  return uint8_t((4 * (inside - kWaveformTop) + 2) / 3);
}

// The stretch of the sample a drawing stroke sets between two mouse positions
// (x0, y0) and (x1, y1): the bytes from column x0's first byte to column x1's
// first take the levels of the heights of the straight line between the two
// positions, held inside the band, and the rest of column x1 (when it lies
// right of x0, or is x0) takes the level of y1, so that at every zoom each
// byte of a column follows the line.
struct StrokeSegment {
  int32_t first = 0, last = 0;  // offsets, inclusive; may lie outside the sample
  int32_t fromOffset = 0, toOffset = 0;
  int16_t fromY = 0, toY = 0;

  uint8_t LevelAt(int32_t offset) const;
};
StrokeSegment SegmentBetween(const View& view, int16_t x0, int16_t y0, int16_t x1, int16_t y1);

// The screen column of a sample offset (outside 0..639 when off the view).
// A zoom left below 1 by a view behind the end of a shortened sample counts
// as 1, as in the redraw, instead of dividing by 0.
int32_t ColumnOf(const Ui& ui, int32_t offset);

// The band's part of RefreshScreen(kRefreshWaveform): the spectrogram when
// the view shows one, else the waveform.
void RedrawBand(Ui& ui);
// The waveform: one byte per column from View Begin in steps of the zoom.
// Gives way to a waiting key (DrawInterrupted), else sets View End to the
// last offset drawn.
void RedrawWaveform(Ui& ui);

// What every picture of the band starts from: the band black with its three
// red lines, the highlight forgotten, the zoom at least 1. Gives the number
// of columns the view has in the sample: one per zoom step from View Begin,
// at most 640.
int16_t BeginBandPicture(Ui& ui);
// After the picture's columns were drawn, or a waiting key stopped them:
// DrawInterrupted, else View End is the offset of the last of the columns;
// plane 0 is kept for the highlight to give back.
void EndBandPicture(Ui& ui, int16_t columns);

// Brings the highlight up to the area marks and toggles the pointer line.
void UpdateAreaAndPointer(Ui& ui);
// Takes the highlight off the whole band (a new area is being marked).
void ClearAreaHighlight(Ui& ui);

}  // namespace wv
