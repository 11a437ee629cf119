/*
 * Turns polled mouse state and BIOS keys into single command codes for the modal loops. A waiting
 * key ends the polling and wins over the mouse; without a mouse, control goes straight to the key
 * read.
 */
#include "ui/input.h"

#include "ui/status_panel.h"
#include "ui/ui.h"
#include "ui/waveform_view.h"

namespace wv {

CommandCode WaitEvent(Ui& ui) {
  ui.machine.frontEnd.BeforeEvent();
  KeyboardBuffer& keyboard = ui.machine.keyboard;
  if (!keyboard.KeyWaiting() && ui.screen.DrawInterrupted) {
    RefreshScreen(ui, kRefreshWaveform);
    UpdateAreaAndPointer(ui);
  }
  MouseState& m = ui.mouse;
  while (!keyboard.KeyWaiting() && m.present) {
    const MouseRegisters r = ui.machine.mouse.ReadState();
    // The old state is saved on every poll, so a press or release is reported once and a held
    // button only when it moves.
    m.previousX = m.x, m.previousY = m.y, m.previousButtons = m.buttons;
    m.x = r.cx, m.y = r.dx, m.buttons = r.bx;
    const bool release = m.buttons == 0 && m.previousButtons > 0;
    const bool press = m.buttons > 0 && m.previousButtons == 0;
    const bool drag = m.buttons > 0 && (m.x != m.previousX || m.y != m.previousY);
    if (release || press || drag) return kMouseEvent;
    // Nothing changed: sleep until the front end has something new.
    ui.machine.frontEnd.WaitForInput();
  }
  const BiosKey key = keyboard.ReadKey();
  if (!key.ascii) return CommandCode(kExtendedKey + key.scan);
  // Code 21 with scan 0 is a typed glyph and becomes 277; with a scan code it stays 21, a control
  // key.
  const bool typedGlyph = key.ascii < kFirstTextCode && key.scan == 0;
  return typedGlyph ? CommandCode(kTypedGlyph + key.ascii) : CommandCode(key.ascii);
}

void EnterDialog(Ui& ui) { ui.screen.DrawInterrupted = false; }

void SetMouseRange(Ui& ui, bool pinned) {
  if (!ui.mouse.present) return;
  MouseDriver& driver = ui.machine.mouse;
  // Both ranges shrink to one point, so the pointer cannot leave it.
  if (pinned) {
    driver.SetVerticalRange(312, 312);
    driver.SetHorizontalRange(32, 32);
    driver.SetPosition(32, 312);
  } else {
    driver.SetVerticalRange(0, 349);
    driver.SetHorizontalRange(0, 639);
    driver.SetPosition(ui.mouse.x, ui.mouse.y);
  }
}

}  // namespace wv
