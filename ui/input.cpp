#include "ui/input.h"

#include "shell/editor.h"
#include "ui/status_panel.h"
#include "ui/waveform_view.h"

namespace wv {

CommandCode WaitEvent(Editor& ed) {
  ed.machine.frontEnd.BeforeEvent();
  KeyboardBuffer& keyboard = ed.machine.keyboard;
  if (!keyboard.KeyWaiting() && ed.screen.DrawInterrupted) {
    RefreshScreen(ed, kRefreshWaveform);
    UpdateAreaAndPointer(ed);
  }
  MouseState& m = ed.mouse;
  while (!keyboard.KeyWaiting() && m.present) {
    const MouseRegisters r = ed.machine.mouse.ReadState();
    m.previousX = m.x, m.previousY = m.y, m.previousButtons = m.buttons;
    m.x = r.cx, m.y = r.dx, m.buttons = r.bx;
    const bool release = m.buttons == 0 && m.previousButtons > 0;
    const bool press = m.buttons > 0 && m.previousButtons == 0;
    const bool drag = m.buttons > 0 && (m.x != m.previousX || m.y != m.previousY);
    if (release || press || drag) return kMouseEvent;
    // Nothing changed: sleep until the front end has something new.
    ed.machine.frontEnd.WaitForInput();
  }
  const BiosKey key = keyboard.ReadKey();
  return key.ascii ? CommandCode(key.ascii) : CommandCode(kExtendedKey + key.scan);
}

void EnterDialog(Editor& ed) { ed.screen.DrawInterrupted = false; }

void SetMouseRange(Editor& ed, bool pinned) {
  if (!ed.mouse.present) return;
  MouseDriver& driver = ed.machine.mouse;
  if (pinned) {
    driver.SetVerticalRange(312, 312);
    driver.SetHorizontalRange(32, 32);
    driver.SetPosition(32, 312);
  } else {
    driver.SetVerticalRange(0, 349);
    driver.SetHorizontalRange(0, 639);
    driver.SetPosition(ed.mouse.x, ed.mouse.y);
  }
}

}  // namespace wv
