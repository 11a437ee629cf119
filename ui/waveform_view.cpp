#include "ui/waveform_view.h"

#include <algorithm>

#include "document/page_runs.h"
#include "ui/ui.h"

namespace wv {

namespace {
constexpr int kColumns = 640;
constexpr uint8_t kWaveformPlanes = 0x02;
constexpr uint8_t kPointerPlanes = 0x0E;
}  // namespace

void RedrawWaveform(Ui& ui) {
  MouseHidden hidden(ui);
  ScreenState& screen = ui.screen;
  VideoAdapter& video = ui.machine.video;
  GraphicsLibrary& g = ui.machine.graphics;
  KeyboardBuffer& keyboard = ui.machine.keyboard;
  screen.highlightBegin = screen.highlightEnd = -1;
  g.SetColor(kBlack);
  g.FilledRectangle(0, kWaveformTop, kColumns - 1, kWaveformBottom);
  g.SetColor(kRed);
  for (int y : {kWaveformTop, kWaveformCentre, kWaveformBottom}) g.MoveTo(0, y), g.LineTo(kColumns - 1, y);
  if (ui.view.Zoom < 1) ui.view.Zoom = 1;
  const int32_t zoom = ui.view.Zoom;
  const bool envelope = ui.view.EnvelopeView && zoom >= 4;
  int32_t d = ui.view.ViewBegin;
  int16_t previousRow = 0;
  // Only the byte of each column is read, so the cost is the same at every zoom.
  for (int16_t i = 0; d < ui.sample.EditLen && i < kColumns && !keyboard.KeyWaiting(); ++i, d += zoom) {
    const uint8_t v = FastReadByte(ui.sample, d);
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
  if (!screen.DrawInterrupted) ui.view.ViewEnd = d - zoom;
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
  const int32_t p = ColumnOf(ui, ui.view.Pos);
  if (p >= 0 && p < kColumns) XorVLine(video, int16_t(p), kWaveformTop, kWaveformBottom, kPointerPlanes);
}

}  // namespace wv
