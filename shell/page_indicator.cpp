/*
 * Puts the store's page reports on the screen through callbacks that ConnectPageIndicator sets.
 * The label, the page number and the error text are each drawn by a callback of their own.
 */
#include "shell/page_indicator.h"

#include <cstdio>

#include "shell/editor.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/status_panel.h"

namespace wv {

namespace {
constexpr int16_t kIndicatorColumn = 74;
constexpr int16_t kDigitsColumn = 77;
constexpr const char* kMappedText = "VM:";
constexpr const char* kBadPageText = "FATAL ERROR 0007: ILLEGAL EMS SEGMENT (%04X)!\nPress a key...";

// Not while sound runs: the switch then happens at interrupt time, between
// two drawings of the main flow.
void ShowPageNumber(Editor& ed, int16_t page) {
  if (ed.player.engine.activeFlag) return;
  const TextCursor saved = ed.screen.cursor;
  const uint16_t number = uint16_t(page);
  ed.screen.cursor = {kDigitsColumn, 0};
  // Page 7 gives the digits 07, in columns 77 and 78, right after the label's three characters.
  PutChar(ed.ui, uint8_t('0' + number / 10), TextNormal);
  PutChar(ed.ui, uint8_t('0' + number % 10), TextNormal);
  ed.screen.cursor = saved;
}

void ShowMapped(Editor& ed) {
  ed.screen.cursor = {kIndicatorColumn, 0};
  PutString(ed.ui, kMappedText, TextNormal);
}

void ShowBadPage(Editor& ed, int16_t page) {
  char message[64];
  // The cast keeps a negative page at four hex digits: -1 prints as FFFF. The text then takes 61
  // of the 64 bytes, terminator included.
  std::snprintf(message, sizeof message, kBadPageText, unsigned(uint16_t(page)));
  ed.machine.dos.Print(message);
  ed.machine.dos.ReportError(message);
  WaitEvent(ed.ui);
  RefreshScreen(ed.ui, kRefreshAll);
}
}  // namespace

void ConnectPageIndicator(Editor& ed) {
  StoreReports& reports = ed.sample.store.reports;
  // The callbacks hold a reference, so ed must outlive them and stay in place.
  reports.pageSelected = [&ed](int16_t page) { ShowPageNumber(ed, page); };
  reports.pageMapped = [&ed] { ShowMapped(ed); };
  reports.mappingFailed = [&ed](int16_t page) { ShowBadPage(ed, page); };
}

}  // namespace wv
