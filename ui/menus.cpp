/*
 * Runs the drop-down menus from opening to choice and translates the choice into a command code.
 * RunMenu keeps a menu number and an item number, draws them, waits for one event, moves them and
 * brings them back into range before the next drawing. It returns 100 * menu + item or a special
 * code, which MenuCodeToCommand looks up in the constant tables. The texts drawn come from
 * ui.menus instead, so they can change without affecting the commands.
 */
#include "ui/menus.h"

#include <optional>
#include <span>

#include "machine/code_page_437.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/status_panel.h"
#include "ui/ui.h"

namespace wv {

namespace {

struct MenuItem {
  const char* text;
  CommandCode code;
};

constexpr const char* kMenuTitles[kMenuCount] = {" FILE ", " EDIT ", "MODIFY", " VIEW ", " SET  ", " PLAY "};

constexpr MenuItem kFileItems[] = {
    {"Load sample       l", 'l'}, {"Save sample       s", 's'},       {"Merge sample      y", 'y'},
    {"Load original     o", 'o'}, {"Save block        b", 'b'},       {"SB show scope     d", 'd'},
    {"SB digitize       0", '0'}, {"Dos Shell          ", kDosShell}, {"Quit              Q", 'Q'},
};
constexpr MenuItem kEditItems[] = {
    {"Cut             DEL", kKeyDel},   {"Copy              *", '*'}, {"Paste           INS", kKeyIns},
    {"Select all        n", 'n'},       {"Mark begin        ,", ','}, {"Mark end          .", '.'},
    {"Mix clipb.    ENTER", kKeyEnter}, {"Unmark area       m", 'm'},
};
constexpr MenuItem kModifyItems[] = {
    {"Maximum volume    F", 'F'},  {"Set volume        J", 'J'}, {"To 1-bit          !", '!'},
    {"To 2-bit          \"", '"'}, {"To 3-bit          #", '#'}, {"To 4-bit          $", '$'},
    {"Amiga->PC         A", 'A'},  {"High-pass filter  H", 'H'}, {"Low-pass filter   C", 'C'},
    {"Center sample     I", 'I'},  {"Enhance-high freq R", 'R'}, {"Double speed      G", 'G'},
    {"SBUnOversample    O", 'O'},
};
// Only the first three VIEW and PLAY items are shown; the rest are reached by their keys.
constexpr MenuItem kViewItems[] = {
    {"View all          v", 'v'}, {"Zoom area         z", 'z'}, {"UnZoom            u", 'u'},
    {"InZoom            i", 'i'}, {"Zoom area begin   [", '['}, {"Zoom area end     ]", ']'},
};
constexpr MenuItem kSetItems[] = {
    {"Speed           +/-", kSpeedPrompt}, {"Position       CRSR", kPositionPrompt},
    {"Toggle Loop       k", 'k'},          {"Toggle PlayMode   f", 'f'},
    {"Toggle Display    h", 'h'},
};
constexpr MenuItem kPlayItems[] = {
    {"Play all          w", 'w'},
    {"Play area         a", 'a'},
    {"Play display    SPC", ' '},
    {"Play loop test    e", 'e'},
};

constexpr std::span<const MenuItem> kMenus[kMenuCount] = {kFileItems, kEditItems, kModifyItems,
                                                          kViewItems, kSetItems,  kPlayItems};
// The items drawn and reachable inside an open menu. A count may be smaller than its table but not
// larger, since DrawItem indexes the texts with it.
constexpr int16_t kMenuItemCounts[kMenuCount] = {9, 8, 13, 3, 5, 3};

constexpr size_t kMinimumItemLength = 15;
constexpr const char* kClosingTitle = " Wavecarver V2.1 - file: ";
constexpr int16_t kTitleColumn = 17;
constexpr int16_t kFirstItemRow = 2;
constexpr int kTextColumns = 80;

int16_t MenuColumn(int m) { return int16_t(9 * m + 1); }

// A menu number outside 0-5 stands for no menu, which has no items.
int ItemCount(int m) { return m >= 0 && m < kMenuCount ? kMenuItemCounts[m] : 0; }

// The inverse of MenuColumn: x = 80 is column 10, which gives menu 1. Column 0 also gives menu 0,
// because the division rounds toward zero; from column 55 on there is no menu.
int MenuUnderMouse(int16_t x) {
  const int m = (x / 8 - 1) / 9;
  return m >= 0 && m < kMenuCount ? m : -1;
}

// The result may lie outside the open menu; RunMenu checks it against ItemCount.
int ItemUnderMouse(int16_t y) { return (y - kWaveformTop) / 8; }

// The drop-down boxes live in lines 13-208; clearing them leaves the title
// bar's underline alone.
void ClearMenuArea(Ui& ui) {
  ui.machine.graphics.SetColor(kBlack);
  ui.machine.graphics.FilledRectangle(0, 13, 639, kWaveformBottom);
}

void DrawTitles(Ui& ui, int open) {
  for (int i = 0; i < kMenuCount; ++i)
    PutStringAt(ui, MenuColumn(i), 0, kMenuTitles[i], i == open ? TextInverse : TextNormal);
}

void DrawItem(Ui& ui, int m, int n, uint16_t colour) {
  PutStringAt(ui, MenuColumn(m), int16_t(kFirstItemRow + n), ui.menus.MenuItems[size_t(m)][size_t(n)].c_str(),
              colour);
}

void DrawMenu(Ui& ui, int m) {
  DrawBox(ui, MenuColumn(m), kFirstItemRow, MenuColumn(m) + 18, kFirstItemRow + ItemCount(m) - 1, true);
  for (int n = 0; n < ItemCount(m); ++n) DrawItem(ui, m, n, TextNormal);
}

// The menus covered the title bar and the waveform, so both are painted again here, the bar with
// its two underline rows.
void CloseMenu(Ui& ui) {
  MouseHidden hidden(ui);
  GraphicsLibrary& g = ui.machine.graphics;
  ClearMenuArea(ui);
  g.SetColor(kLightGrey);
  g.FilledRectangle(0, 0, 639, 8);
  PutStringAt(ui, kTitleColumn, 0, (kClosingTitle + ShownInCp437(ui.sample.FileName) + " ").c_str(),
              TextNormal);
  g.SetColor(kDarkGrey);
  for (int y = 9; y <= 10; ++y) {
    g.MoveTo(0, y);
    g.LineTo(639, y);
  }
  RefreshScreen(ui, kRefreshWaveform);
}

}  // namespace

MenuTables::MenuTables() {
  for (int m = 0; m < kMenuCount; ++m)
    for (const MenuItem& item : kMenus[m]) MenuItems[size_t(m)].push_back(item.text);
}

// Lengthens short texts to 15 characters and leaves longer ones alone. Only items within the
// visible counts are touched.
void PadMenuItems(Ui& ui) {
  for (int m = 0; m < kMenuCount; ++m)
    for (int n = 0; n < kMenuItemCounts[m]; ++n) {
      std::string& text = ui.menus.MenuItems[size_t(m)][size_t(n)];
      if (text.size() < kMinimumItemLength) text.resize(kMinimumItemLength, ' ');
    }
}

int16_t RunMenu(Ui& ui) {
  int m = 0, n = -1, drawn = -1;
  bool mouseDriven = false;
  std::optional<int16_t> result;
  {
    MouseHidden hidden(ui);
    // Without this, the first WaitEvent could finish a cut-short redraw on top of the open menu.
    // CloseMenu redraws the waveform in any case.
    EnterDialog(ui);
    ui.screen.cursor = {0, 0};
    for (int i = 0; i < kTextColumns; ++i) PutChar(ui, ' ', TextNormal);
    // A button still held means the menu was opened by a press on the title bar.
    if (ui.mouse.buttons) mouseDriven = true, m = MenuUnderMouse(ui.mouse.x);
  }
  while (!result) {
    {
      // This scope ends before WaitEvent, so the pointer is hidden only during the drawing.
      MouseHidden hidden(ui);
      if (m == -1) ClearMenuArea(ui);
      if (m != drawn) {
        DrawTitles(ui, m);
        if (m != -1) {
          ClearMenuArea(ui);
          DrawMenu(ui, m);
        }
        // Remembered even for no menu, so the box comes back when the pointer returns.
        drawn = m;
      }
      // An item is selected only while a menu is open: ItemCount(-1) is 0, so the range check
      // below sets n to -1 whenever m is -1.
      if (n != -1) DrawItem(ui, m, n, TextInverse);
    }
    const CommandCode code = WaitEvent(ui);
    // The highlight is removed before the switch changes m and n, while they still name the item
    // that was drawn inverse.
    if (n != -1) {
      MouseHidden hidden(ui);
      DrawItem(ui, m, n, TextNormal);
    }
    switch (code) {
      case kMouseEvent:
        // The choice on release is the item selected at the last movement.
        if (ui.mouse.buttons == 0)
          result = m != -1 && n != -1 ? int16_t(100 * m + n) : kMenuReleasedOnNothing;
        // A press in a menu opened by key selects here too, but mouseDriven stays false, so a
        // position outside wraps around instead of clearing the selection.
        n = ItemUnderMouse(ui.mouse.y);
        m = MenuUnderMouse(ui.mouse.x);
        break;
      case kKeyEnter:
        // With nothing selected n is -1, giving -1 in menu 0 or 199 in menu 2; MenuCodeToCommand
        // turns both into no command.
        result = int16_t(100 * m + n);
        break;
      case kKeyEsc:
        result = kMenuLeftWithEsc;
        break;
      case kKeyHome:
        n = 0;
        break;
      case kKeyEnd:
        n = ItemCount(m) - 1;
        break;
      case kKeyUp:
        --n;
        break;
      case kKeyDown:
        ++n;
        break;
      case kKeyLeft:
        --m;
        break;
      case kKeyRight:
        ++m;
        break;
      default:
        break;
    }
    // The menu number is settled first, so the item is kept inside the menu
    // that is actually opened next.
    if (!mouseDriven) {
      // Keys go round: RIGHT from menu 5 opens menu 0, and LEFT from menu 0 opens menu 5.
      if (m > kMenuCount - 1) m = 0;
      if (m < 0) m = kMenuCount - 1;
    } else if (m < 0 || m >= kMenuCount) {
      m = -1;
    }
    // Going by key from item 12 of MODIFY to VIEW, which shows 3 items, selects item 0. At the
    // start n is -1, so UP, or a key that leaves n alone, selects the last item.
    if (n < 0 || n >= ItemCount(m)) {
      if (mouseDriven)
        n = -1;
      else
        n = n < 0 ? ItemCount(m) - 1 : 0;
    }
  }
  CloseMenu(ui);
  return *result;
}

// Code 102 is menu 1, item 2, and yields kKeyIns. The check uses the full table length, not the
// visible count, and negative codes yield no command.
CommandCode MenuCodeToCommand(int16_t menuCode) {
  if (menuCode < 0) return kNoCommand;
  const int m = menuCode / 100, n = menuCode % 100;
  if (m >= kMenuCount || n >= int(kMenus[m].size())) return kNoCommand;
  return kMenus[m][size_t(n)].code;
}

}  // namespace wv
