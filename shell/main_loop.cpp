#include "shell/main_loop.h"

#include <algorithm>

#include "shell/desktop_input.h"
#include "shell/dispatcher.h"
#include "shell/editor.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/status_panel.h"
#include "ui/waveform_view.h"

namespace wv {

namespace {

struct PanelButton {
  int16_t left, right, top, bottom;
  CommandCode code;
};

// In test order; bounds inclusive.
constexpr PanelButton kPanelButtons[] = {
    {80, 111, 288, 303, 'k'},  {80, 111, 312, 327, 'f'},      {16, 119, 232, 239, 'w'},
    {16, 119, 248, 255, 'a'},  {16, 119, 264, 271, ' '},      {136, 199, 232, 239, 'r'},
    {136, 199, 248, 255, 'v'}, {136, 199, 264, 271, 'u'},     {216, 287, 232, 239, 'n'},
    {216, 287, 248, 255, 'm'}, {216, 287, 264, 271, 'z'},     {312, 359, 232, 239, kKeyDel},
    {312, 359, 248, 255, '*'}, {312, 359, 264, 271, kKeyIns}, {376, 423, 232, 239, kKeyEnter},
};

bool InWaveformArea(int16_t y) { return y > 16 && y < 208; }

// Marks are kept inside the sample: a press right of the drawn waveform
// lands on its end.
int32_t OffsetInSample(const Editor& ed, int16_t x) {
  return ClampIntoSample(ed.sample, OffsetUnderMouse(ed, x));
}

CommandCode InterpretMouseEvent(Editor& ed) {
  MouseState& m = ed.mouse;
  if (m.buttons == 1) {
    if (InWaveformArea(m.y)) {
      if (m.previousButtons == 0) {
        m.DragAnchor = OffsetInSample(ed, m.x);
        ed.sample.AreaBegin = ed.sample.AreaEnd = m.DragAnchor;
        MouseHidden hidden(ed.ui);
        FillPlane0(ed.machine.video, 0, 16, 640, 208, 0);
      } else {
        // A command during the drag may have shortened the sample since the
        // press, so the anchor is kept inside it too.
        const int32_t p = OffsetInSample(ed, m.x);
        const int32_t anchor = ClampIntoSample(ed.sample, m.DragAnchor);
        ed.sample.AreaBegin = std::min(p, anchor);
        ed.sample.AreaEnd = std::max(p, anchor);
      }
    } else if (m.previousButtons == 0) {
      if (m.y < 9) return MenuCodeToCommand(RunMenu(ed.ui));
      return PanelButtonAt(m.x, m.y);
    }
  } else if (m.buttons == 2 && InWaveformArea(m.y)) {
    ed.view.Pos = OffsetInSample(ed, m.x);
  }
  return kMouseEvent;
}

}  // namespace

int32_t OffsetUnderMouse(const Editor& ed, int16_t x) {
  return int32_t(x) * ed.view.Zoom + ed.view.ViewBegin;
}

CommandCode PanelButtonAt(int16_t x, int16_t y) {
  for (const PanelButton& b : kPanelButtons)
    if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom) return b.code;
  return kMouseEvent;
}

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
