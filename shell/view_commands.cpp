/*
 * Changes which bytes of the sample are shown, how they are displayed and where the pointer
 * stands. The commands share the view in the editor: zooming sets its two ends, the toggles set
 * its display flags, and both then ask for a redraw even when nothing changed. MovePointer changes
 * only Pos and leaves the redraw to the main loop.
 */
#include "shell/view_commands.h"

#include <algorithm>

#include "shell/editor.h"
#include "ui/status_panel.h"
#include "ui/waveform_view.h"

namespace wv {

namespace {

constexpr int32_t kMarkViewReach = 300;  // bytes either side of a mark

void KeepViewInSample(Editor& ed) {
  if (ed.view.ViewEnd > ed.sample.EditLen) ed.view.ViewEnd = ed.sample.EditLen;
  if (ed.view.ViewBegin < 0) ed.view.ViewBegin = 0;
}

// How far i moves each end of the view in, u out: a third of its width.
int32_t ZoomStep(const View& view) { return (view.ViewEnd - view.ViewBegin) / 3; }

// A mark at 100 gives the view 0 to 400: the lower end stops at 0, and the upper end does not move
// to make up for it.
void ViewAroundMark(Editor& ed, int32_t mark) {
  ed.view.ViewBegin = std::max(mark - kMarkViewReach, int32_t(0));
  ed.view.ViewEnd = mark + kMarkViewReach;
  ed.view.Pos = mark;
}

}  // namespace

void ViewAll(Editor& ed) {
  ed.view.ViewBegin = 0;
  ed.view.ViewEnd = ed.sample.EditLen;
  RefreshScreen(ed.ui, kRefreshWaveform);
}

void ZoomArea(Editor& ed) {
  if (AreaMarked(ed.sample)) {
    ed.view.ViewBegin = ed.sample.AreaBegin;
    ed.view.ViewEnd = ed.sample.AreaEnd;
  }
  RefreshScreen(ed.ui, kRefreshWaveform);
}

void UnZoom(Editor& ed) {
  // The step is taken once, before either end moves, so both move equally. A view 900 bytes wide
  // grows to 1500, and InZoom would then make it 500, so the two do not undo each other.
  const int32_t d = ZoomStep(ed.view);
  ed.view.ViewBegin -= d;
  ed.view.ViewEnd += d;
  KeepViewInSample(ed);
  RefreshScreen(ed.ui, kRefreshWaveform);
}

void InZoom(Editor& ed) {
  const int32_t d = ZoomStep(ed.view);
  ed.view.ViewBegin += d;
  ed.view.ViewEnd -= d;
  KeepViewInSample(ed);
  RefreshScreen(ed.ui, kRefreshWaveform);
}

// Works out the new span without changing the view. At an edge the span is shifted rather than
// cut: a view of 0 to 900 in 1000 bytes, zoomed out, asks for 1500 bytes, is limited to 1000 and
// becomes 0 to 1000. An empty sample gives 0 to 0.
ViewSpan ZoomedAbout(const View& view, int32_t editLen, int16_t x, bool in) {
  const int32_t length = std::max(editLen, int32_t(0));
  const int32_t d = ZoomStep(view);
  const int32_t width = std::clamp(view.ViewEnd - view.ViewBegin + (in ? -2 * d : 2 * d), int32_t(0), length);
  const int32_t under = std::clamp(OffsetUnderMouse(view, x), int32_t(0), length);
  // Starting x columns' worth of bytes before the byte under the mouse, at the new zoom, keeps
  // that byte in its column unless the limits move the start.
  const int32_t begin =
      std::clamp(under - x * ZoomOfWidth(width), int32_t(0), std::max(length - width, int32_t(0)));
  return {begin, begin + width};
}

void WheelZoom(Editor& ed, CommandCode code) {
  const ViewSpan span =
      ZoomedAbout(ed.view, ed.sample.EditLen, ed.machine.desktop.WheelX(), code == kWheelIn);
  ed.view.ViewBegin = span.begin;
  ed.view.ViewEnd = span.end;
  RefreshScreen(ed.ui, kRefreshWaveform);
}

void ZoomAreaBegin(Editor& ed) {
  if (AreaMarked(ed.sample)) ViewAroundMark(ed, ed.sample.AreaBegin);
  RefreshScreen(ed.ui, kRefreshWaveform);
}

void ZoomAreaEnd(Editor& ed) {
  if (AreaMarked(ed.sample)) ViewAroundMark(ed, ed.sample.AreaEnd);
  RefreshScreen(ed.ui, kRefreshWaveform);
}

// Out of the spectrogram it brings the waveform back as it was.
void ToggleDisplay(Editor& ed) {
  if (ed.view.SpectrogramView)
    ed.view.SpectrogramView = false;
  else
    ed.view.EnvelopeView = !ed.view.EnvelopeView;
  RefreshScreen(ed.ui, kRefreshWaveform);
}

// EnvelopeView is left alone, so the earlier waveform style returns with the waveform.
void ToggleSpectrogram(Editor& ed) {
  ed.view.SpectrogramView = !ed.view.SpectrogramView;
  RefreshScreen(ed.ui, kRefreshWaveform);
}

void Redraw(Editor& ed) { RefreshScreen(ed.ui, kRefreshAll); }

// Steps are measured in Zoom: from 100 at zoom 20, left goes to 80, and shift+tab asks for -220
// and stops at 0. Moves to the left are limited by the sample's start and not by ViewBegin, while
// moves to the right stop at ViewEnd. Without a marked area the two page keys keep Pos.
void MovePointer(Editor& ed, CommandCode code) {
  const int32_t zoom = ed.view.Zoom;
  switch (code) {
    case kKeyLeft:
      ed.view.Pos = std::max(ed.view.Pos - zoom, int32_t(0));
      break;
    case kKeyShiftTab:
      ed.view.Pos = std::max(ed.view.Pos - 16 * zoom, int32_t(0));
      break;
    case kKeyRight:
      ed.view.Pos = std::min(ed.view.Pos + zoom, ed.view.ViewEnd);
      break;
    case kKeyTab:
      ed.view.Pos = std::min(ed.view.Pos + 16 * zoom, ed.view.ViewEnd);
      break;
    case kKeyHome:
      ed.view.Pos = ed.view.ViewBegin;
      break;
    case kKeyEnd:
      ed.view.Pos = ed.view.ViewEnd;
      break;
    case kKeyPgUp:
      if (AreaMarked(ed.sample)) ed.view.Pos = ed.sample.AreaBegin;
      break;
    case kKeyPgDn:
      if (AreaMarked(ed.sample)) ed.view.Pos = ed.sample.AreaEnd;
      break;
    default:
      break;
  }
  // View End is -1 on an empty sample and may lie past the end before an
  // interrupted redraw is finished; the edit commands need Pos in the sample.
  ed.view.Pos = ClampIntoSample(ed.sample, ed.view.Pos);
}

}  // namespace wv
