/*
 * Draws the waveform band, converts between mouse strokes and sample levels, and lays the area
 * highlight and pointer line over the picture. A redraw runs from BeginBandPicture through the
 * column loop to EndBandPicture, which copies plane 0 into the screen state. The highlight is then
 * changed in plane 0 alone and undone from that copy, so the copy has to be taken before any
 * highlight is filled in.
 */
#include "ui/waveform_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/page_runs.h"
#include "ui/spectrogram_view.h"
#include "ui/ui.h"

namespace wv {

namespace {
// Bit 0 is clear in this mask and in the pointer's, which leaves plane 0 to the highlight.
constexpr uint8_t kWaveformPlanes = 0x02;
constexpr uint8_t kPointerPlanes = 0x0E;

uint8_t* BandLine(VideoAdapter& video, int y) { return &video.planes[0][size_t(y * kBytesPerLine)]; }

// The saved copy begins at the band's top line, so that line is also passed as the copy's origin.
void RestoreBandPlane0(Ui& ui, int32_t from, int32_t to) {
  RestorePlane0(ui.machine.video, int16_t(from), kWaveformTop, int16_t(to), kWaveformBottom,
                ui.screen.bandPlane0.data(), kWaveformTop);
}
}  // namespace

// A segment without length counts as finished and gives the level of toY.
uint8_t StrokeSegment::LevelAt(int32_t offset) const {
  // Past the line's end, in the rest of its last column, the height stays.
  const double t = toOffset == fromOffset
                       ? 1
                       : std::clamp(double(offset - fromOffset) / (toOffset - fromOffset), 0.0, 1.0);
  // Between two lines, the levels of both in proportion.
  const double y = std::clamp(fromY + (toY - fromY) * t, kWaveformTop + 1.0, kWaveformBottom - 1.0);
  const int16_t line = int16_t(std::floor(y));
  const double below = LevelAtRow(line), above = LevelAtRow(int16_t(line + 1));
  return uint8_t(std::lround(below + (above - below) * (y - line)));
}

StrokeSegment SegmentBetween(const View& view, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  const int32_t zoom = std::max(view.Zoom, int32_t(1));
  StrokeSegment s;
  s.fromOffset = view.ViewBegin + int32_t(x0) * zoom;
  s.toOffset = view.ViewBegin + int32_t(x1) * zoom;
  s.fromY = y0, s.toY = y1;
  s.first = std::min(s.fromOffset, s.toOffset);
  s.last = std::max(s.fromOffset, s.toOffset + zoom - 1);
  // With View Begin 0 and zoom 4, columns 10 to 12 give bytes 40 to 51; drawn from 12 back to 10
  // they give 40 to 48, only the first byte of column 12.
  return s;
}

int16_t BeginBandPicture(Ui& ui) {
  ScreenState& screen = ui.screen;
  GraphicsLibrary& g = ui.machine.graphics;
  screen.highlightBegin = screen.highlightEnd = -1;
  g.SetColor(kBlack);
  g.FilledRectangle(0, kWaveformTop, kBandColumns - 1, kWaveformBottom);
  g.SetColor(kRed);
  for (int y : {kWaveformTop, kWaveformCentre, kWaveformBottom})
    g.MoveTo(0, y), g.LineTo(kBandColumns - 1, y);
  // Must come before the division below.
  if (ui.view.Zoom < 1) ui.view.Zoom = 1;
  const int64_t inSample = int64_t(ui.sample.EditLen) - ui.view.ViewBegin;
  if (inSample <= 0) return 0;
  // Rounded up, so a partly filled last column is drawn too: 10 bytes at zoom 4 take 3 columns.
  return int16_t(std::min<int64_t>(kBandColumns, (inSample + ui.view.Zoom - 1) / ui.view.Zoom));
}

void EndBandPicture(Ui& ui, int16_t columns) {
  ScreenState& screen = ui.screen;
  // Asked again after the loop, so a key that arrives after the last column also counts as an
  // interruption and leaves View End alone.
  screen.DrawInterrupted = ui.machine.keyboard.KeyWaiting();
  if (!screen.DrawInterrupted) ui.view.ViewEnd = ui.view.ViewBegin + (columns - 1) * ui.view.Zoom;
  std::memcpy(screen.bandPlane0.data(), BandLine(ui.machine.video, kWaveformTop), screen.bandPlane0.size());
}

void RedrawBand(Ui& ui) {
  if (ui.view.SpectrogramView)
    RedrawSpectrogram(ui);
  else
    RedrawWaveform(ui);
}

void RedrawWaveform(Ui& ui) {
  MouseHidden hidden(ui);
  VideoAdapter& video = ui.machine.video;
  KeyboardBuffer& keyboard = ui.machine.keyboard;
  const int16_t columns = BeginBandPicture(ui);
  const int32_t zoom = ui.view.Zoom;
  // Below 4 bytes a column the line display is used even when the envelope is chosen.
  const bool envelope = ui.view.EnvelopeView && zoom >= 4;
  int32_t d = ui.view.ViewBegin;
  int16_t previousRow = 0;
  // Only the byte of each column is read, so the cost is the same at every zoom.
  for (int16_t i = 0; i < columns && !keyboard.KeyWaiting(); ++i, d += zoom) {
    const uint8_t v = FastReadByte(ui.sample, d);
    if (envelope) {
      // The distance from the centre line: 0 for byte 128, -96 for 0, 95 for 255; the two strokes
      // mirror it.
      const int16_t o = int16_t(3 * v / 4 - 96);
      SetVLine(video, i, kWaveformCentre, int16_t(kWaveformCentre + o), kWaveformPlanes);
      SetVLine(video, i, kWaveformCentre, int16_t(kWaveformCentre - o), kWaveformPlanes);
    } else {
      const int16_t row = SampleRow(v);
      // Joins this column to the height of the one before; the first has none and gets a single
      // dot.
      SetVLine(video, i, row, i == 0 ? row : previousRow, kWaveformPlanes);
      previousRow = row;
    }
  }
  EndBandPicture(ui, columns);
}

int32_t ColumnOf(const Ui& ui, int32_t offset) {
  return (offset - ui.view.ViewBegin) / std::max(ui.view.Zoom, int32_t(1));
}

void UpdateAreaAndPointer(Ui& ui) {
  MouseHidden hidden(ui);
  ScreenState& screen = ui.screen;
  VideoAdapter& video = ui.machine.video;
  int32_t e = ColumnOf(ui, ui.sample.AreaEnd) + 1;
  int32_t b = ColumnOf(ui, ui.sample.AreaBegin);
  // Unclamped comparison: an area reaching past the screen is filled again
  // each time, to the same picture.
  if (AreaMarked(ui.sample) && (b != screen.highlightBegin || e != screen.highlightEnd)) {
    b = std::clamp(b, int32_t(0), int32_t(kBandColumns - 1));
    e = std::clamp(e, int32_t(0), int32_t(kBandColumns - 1));
    // Only the strips between old and new edges are given back, before the fill: going from
    // 100..200 to 150..200 restores 100 to 150. Where the area grew, the fill covers the strip
    // again.
    if (screen.highlightBegin != -1) {
      if (b != screen.highlightBegin) RestoreBandPlane0(ui, screen.highlightBegin, b);
      if (e != screen.highlightEnd) RestoreBandPlane0(ui, screen.highlightEnd, e);
    }
    FillPlane0(video, int16_t(b), kWaveformTop, int16_t(e), kWaveformBottom, 0xFF);
    screen.highlightBegin = b;
    screen.highlightEnd = e;
  }
  const int32_t p = ColumnOf(ui, ui.view.Pos);
  // Exclusive-or makes a second call with the same Pos erase the line, so calls must pair up
  // around a change of Pos.
  if (p >= 0 && p < kBandColumns) XorVLine(video, int16_t(p), kWaveformTop, kWaveformBottom, kPointerPlanes);
}

void ClearAreaHighlight(Ui& ui) {
  MouseHidden hidden(ui);
  RestoreBandPlane0(ui, 0, kBandColumns);
}

}  // namespace wv
