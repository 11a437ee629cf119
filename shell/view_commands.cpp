#include "shell/view_commands.h"

#include <algorithm>

#include "shell/editor.h"
#include "ui/status_panel.h"

namespace wv {

namespace {

constexpr int32_t kMarkViewReach = 300;  // bytes either side of a mark

void KeepViewInSample(Editor& ed) {
  if (ed.ViewEnd > ed.EditLen) ed.ViewEnd = ed.EditLen;
  if (ed.ViewBegin < 0) ed.ViewBegin = 0;
}

void ViewAroundMark(Editor& ed, int32_t mark) {
  ed.ViewBegin = std::max(mark - kMarkViewReach, int32_t(0));
  ed.ViewEnd = mark + kMarkViewReach;
  ed.Pos = mark;
}

}  // namespace

void ViewAll(Editor& ed) {
  ed.ViewBegin = 0;
  ed.ViewEnd = ed.EditLen;
  RefreshScreen(ed, kRefreshWaveform);
}

void ZoomArea(Editor& ed) {
  if (AreaMarked(ed)) {
    ed.ViewBegin = ed.AreaBegin;
    ed.ViewEnd = ed.AreaEnd;
  }
  RefreshScreen(ed, kRefreshWaveform);
}

void UnZoom(Editor& ed) {
  const int32_t d = (ed.ViewEnd - ed.ViewBegin) / 3;
  ed.ViewBegin -= d;
  ed.ViewEnd += d;
  KeepViewInSample(ed);
  RefreshScreen(ed, kRefreshWaveform);
}

void InZoom(Editor& ed) {
  const int32_t d = (ed.ViewEnd - ed.ViewBegin) / 3;
  ed.ViewBegin += d;
  ed.ViewEnd -= d;
  KeepViewInSample(ed);
  RefreshScreen(ed, kRefreshWaveform);
}

void ZoomAreaBegin(Editor& ed) {
  if (AreaMarked(ed)) ViewAroundMark(ed, ed.AreaBegin);
  RefreshScreen(ed, kRefreshWaveform);
}

void ZoomAreaEnd(Editor& ed) {
  if (AreaMarked(ed)) ViewAroundMark(ed, ed.AreaEnd);
  RefreshScreen(ed, kRefreshWaveform);
}

void ToggleDisplay(Editor& ed) {
  ed.EnvelopeView = !ed.EnvelopeView;
  RefreshScreen(ed, kRefreshWaveform);
}

void Redraw(Editor& ed) { RefreshScreen(ed, kRefreshAll); }

void MovePointer(Editor& ed, CommandCode code) {
  const int32_t zoom = ed.Zoom;
  switch (code) {
    case kKeyLeft:
      ed.Pos = std::max(ed.Pos - zoom, int32_t(0));
      break;
    case kKeyShiftTab:
      ed.Pos = std::max(ed.Pos - 16 * zoom, int32_t(0));
      break;
    case kKeyRight:
      ed.Pos = std::min(ed.Pos + zoom, ed.ViewEnd);
      break;
    case kKeyTab:
      ed.Pos = std::min(ed.Pos + 16 * zoom, ed.ViewEnd);
      break;
    case kKeyHome:
      ed.Pos = ed.ViewBegin;
      break;
    case kKeyEnd:
      ed.Pos = ed.ViewEnd;
      break;
    case kKeyPgUp:
      if (AreaMarked(ed)) ed.Pos = ed.AreaBegin;
      break;
    case kKeyPgDn:
      if (AreaMarked(ed)) ed.Pos = ed.AreaEnd;
      break;
    default:
      break;
  }
  // View End is -1 on an empty sample and may lie past the end before an
  // interrupted redraw is finished; the edit commands need Pos in the sample.
  ed.Pos = ClampIntoSample(ed, ed.Pos);
}

}  // namespace wv
