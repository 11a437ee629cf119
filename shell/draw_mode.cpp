#include "shell/draw_mode.h"

#include <algorithm>

#include "document/page_runs.h"
#include "document/undo_history.h"
#include "shell/editor.h"
#include "ui/input.h"
#include "ui/message_box.h"
#include "ui/status_panel.h"
#include "ui/waveform_view.h"

namespace wv {

namespace {

constexpr const char* kDrawOnText = "Draw: on";
constexpr const char* kDrawOffText = "Draw: off";
constexpr int16_t kLeftButton = 1;

struct Span {
  int32_t begin, end;
};

// The bytes a stroke can reach: those of the band's columns, inside the sample.
Span ViewSpan(const Editor& ed) {
  const int32_t begin = std::clamp(ed.view.ViewBegin, int32_t(0), ed.sample.EditLen);
  const int64_t end = int64_t(ed.view.ViewBegin) + int64_t(kBandColumns) * std::max(ed.view.Zoom, int32_t(1));
  return {begin, int32_t(std::clamp(end, int64_t(begin), int64_t(ed.sample.EditLen)))};
}

void DrawSegment(Editor& ed, Span span, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  const StrokeSegment segment = SegmentBetween(ed.view, x0, y0, x1, y1);
  ForEachPageRun(ed.sample, std::max(segment.first, span.begin), std::min(segment.last + 1, span.end),
                 [&](uint8_t* bytes, int32_t n, int32_t offset) {
                   for (int32_t i = 0; i < n; ++i) bytes[i] = segment.LevelAt(offset + i);
                 });
}

// The band redrawn without the fields, whose values a stroke leaves alone
// (and whose zoom would creep with each redraw of a wide view).
void ShowStroke(Editor& ed) {
  RedrawBand(ed.ui);
  UpdateAreaAndPointer(ed.ui);
}

}  // namespace

void ToggleDrawMode(Editor& ed) {
  ed.mouse.DrawMode = !ed.mouse.DrawMode;
  ShowMessage(ed.ui, ed.mouse.DrawMode ? kDrawOnText : kDrawOffText);
}

CommandCode DrawStroke(Editor& ed) {
  MouseState& m = ed.mouse;
  int16_t x = m.x, y = m.y;
  const Span span = ViewSpan(ed);
  if (span.end <= span.begin) return kMouseEvent;
  SampleChange change(ed.undo);
  if (!change.Overwrite(span.begin, span.end - span.begin)) {
    RefreshScreen(ed.ui, kRefreshWaveform);
    return kMouseEvent;
  }
  DrawSegment(ed, span, x, y, x, y);
  CommandCode code = kMouseEvent;
  // The question a large step asks may have seen the button go up already.
  while (m.buttons & kLeftButton) {
    ShowStroke(ed);
    code = WaitEvent(ed.ui);
    if (code != kMouseEvent || !(m.buttons & kLeftButton)) break;
    DrawSegment(ed, span, x, y, m.x, m.y);
    x = m.x, y = m.y;
  }
  change.Finish();
  RefreshScreen(ed.ui, kRefreshWaveform);
  return code;
}

}  // namespace wv
