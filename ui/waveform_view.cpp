#include "ui/waveform_view.h"

#include <algorithm>

#include "document/page_runs.h"
#include "shell/editor.h"

namespace wv {

namespace {
constexpr int kColumns = 640;
constexpr uint8_t kWaveformPlanes = 0x02;
constexpr uint8_t kPointerPlanes = 0x0E;
}  // namespace

void RedrawWaveform(Editor& ed) {
  MouseHidden hidden(ed);
  ScreenState& screen = ed.screen;
  VideoAdapter& video = ed.machine.video;
  GraphicsLibrary& g = ed.machine.graphics;
  KeyboardBuffer& keyboard = ed.machine.keyboard;
  screen.highlightBegin = screen.highlightEnd = -1;
  g.SetColor(kBlack);
  g.FilledRectangle(0, kWaveformTop, kColumns - 1, kWaveformBottom);
  g.SetColor(kRed);
  for (int y : {kWaveformTop, kWaveformCentre, kWaveformBottom}) g.MoveTo(0, y), g.LineTo(kColumns - 1, y);
  if (ed.view.Zoom < 1) ed.view.Zoom = 1;
  const int32_t zoom = ed.view.Zoom;
  const bool envelope = ed.view.EnvelopeView && zoom >= 4;
  int32_t d = ed.view.ViewBegin;
  int16_t previousRow = 0;
  // Only the byte of each column is read, so the cost is the same at every zoom.
  for (int16_t i = 0; d < ed.sample.EditLen && i < kColumns && !keyboard.KeyWaiting(); ++i, d += zoom) {
    const uint8_t v = FastReadByte(ed.sample, d);
    if (envelope) {
      const int16_t o = int16_t(3 * v / 4 - 96);
      SetVLine(video, i, kWaveformCentre, int16_t(kWaveformCentre + o), kWaveformPlanes);
      SetVLine(video, i, kWaveformCentre, int16_t(kWaveformCentre - o), kWaveformPlanes);
    } else {
      const int16_t row = SampleRow(v);
      SetVLine(video, i, row, i == 0 ? row : previousRow, kWaveformPlanes);
      previousRow = row;
    }
  }
  screen.DrawInterrupted = keyboard.KeyWaiting();
  if (!screen.DrawInterrupted) ed.view.ViewEnd = d - zoom;
}

int32_t ColumnOf(const Editor& ed, int32_t offset) {
  return (offset - ed.view.ViewBegin) / std::max(ed.view.Zoom, int32_t(1));
}

void UpdateAreaAndPointer(Editor& ed) {
  MouseHidden hidden(ed);
  ScreenState& screen = ed.screen;
  VideoAdapter& video = ed.machine.video;
  int32_t e = ColumnOf(ed, ed.sample.AreaEnd) + 1;
  int32_t b = ColumnOf(ed, ed.sample.AreaBegin);
  // Unclamped comparison: an area reaching past the screen is filled again
  // each time, to the same picture.
  if (AreaMarked(ed.sample) && (b != screen.highlightBegin || e != screen.highlightEnd)) {
    b = std::clamp(b, int32_t(0), int32_t(kColumns - 1));
    e = std::clamp(e, int32_t(0), int32_t(kColumns - 1));
    if (screen.highlightBegin != -1) {
      if (b != screen.highlightBegin)
        FillPlane0(video, int16_t(screen.highlightBegin), kWaveformTop, int16_t(b), kWaveformBottom, 0x00);
      if (e != screen.highlightEnd)
        FillPlane0(video, int16_t(screen.highlightEnd), kWaveformTop, int16_t(e), kWaveformBottom, 0x00);
    }
    FillPlane0(video, int16_t(b), kWaveformTop, int16_t(e), kWaveformBottom, 0xFF);
    screen.highlightBegin = b;
    screen.highlightEnd = e;
  }
  const int32_t p = ColumnOf(ed, ed.view.Pos);
  if (p >= 0 && p < kColumns) XorVLine(video, int16_t(p), kWaveformTop, kWaveformBottom, kPointerPlanes);
}

}  // namespace wv
