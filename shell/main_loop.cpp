#include "shell/main_loop.h"

#include <algorithm>

#include "shell/desktop_input.h"
#include "shell/dispatcher.h"
#include "shell/draw_mode.h"
#include "shell/editor.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/status_panel.h"
#include "ui/waveform_view.h"

namespace wv {

namespace {

// Marks are kept inside the sample: a press right of the drawn waveform
// lands on its end.
int32_t OffsetInSample(const Editor& ed, int16_t x) {
  return ClampIntoSample(ed.sample, OffsetUnderMouse(ed.view, x));
}

CommandCode InterpretMouseEvent(Editor& ed) {
  MouseState& m = ed.mouse;
  if (m.buttons == 1) {
    if (InWaveformBand(m.y)) {
      // The rest of a stroke that a key ended early draws nothing.
      if (m.DrawMode) return m.previousButtons == 0 ? DrawStroke(ed) : kMouseEvent;
      if (m.previousButtons == 0) {
        m.DragAnchor = OffsetInSample(ed, m.x);
        ed.sample.AreaBegin = ed.sample.AreaEnd = m.DragAnchor;
        ClearAreaHighlight(ed.ui);
      } else {
        // A command during the drag may have shortened the sample since the
        // press, so the anchor is kept inside it too.
        const int32_t p = OffsetInSample(ed, m.x);
        const int32_t anchor = ClampIntoSample(ed.sample, m.DragAnchor);
        ed.sample.AreaBegin = std::min(p, anchor);
        ed.sample.AreaEnd = std::max(p, anchor);
      }
    } else if (m.previousButtons == 0) {
      if (m.y < kMenuBarLines) return MenuCodeToCommand(RunMenu(ed.ui));
      return PanelButtonAt(m.x, m.y);
    }
  } else if (m.buttons == 2 && InWaveformBand(m.y)) {
    ed.view.Pos = OffsetInSample(ed, m.x);
  }
  return kMouseEvent;
}

}  // namespace

void MainLoopPass(Editor& ed) {
  UpdateAreaAndPointer(ed.ui);
  CommandCode code = WaitMainLoopEvent(ed);
  UpdateAreaAndPointer(ed.ui);
  if (ed.firstEvent) {
    ed.firstEvent = false;
    RefreshScreen(ed.ui, kRefreshWaveform);
  }
  if (code == kKeyEsc)
    code = MenuCodeToCommand(RunMenu(ed.ui));
  else if (code == kMouseEvent)
    code = InterpretMouseEvent(ed);
  if (code != kMouseEvent) DispatchCommand(ed, code);
  if (code == kMouseEvent && ed.mouse.buttons == 0) return;
  const bool pointerKey = code == kKeyLeft || code == kKeyRight || code == kKeyTab || code == kKeyShiftTab;
  RefreshScreen(ed.ui, pointerKey ? kRefreshPos : kRefreshFields);
}

void RunMainLoop(Editor& ed) {
  while (!ed.QuitRequested) MainLoopPass(ed);
}

}  // namespace wv
