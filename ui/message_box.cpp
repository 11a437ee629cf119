/*
 * Puts up one-line boxes centred on the 80-column text screen and, for questions and prompts,
 * loops on WaitEvent until an answer comes. AskYesNo draws through ShowMessage and PromptNumber
 * parses what PromptText returns; both waiting loops call EnterDialog before drawing. No function
 * here puts back the picture a box covers.
 */
#include "ui/message_box.h"

#include <cstdlib>
#include <cstring>

#include "ui/input.h"
#include "ui/line_editor.h"
#include "ui/ui.h"

namespace wv {

namespace {
constexpr size_t kPromptFieldLength = 8;
constexpr int16_t kMessageRow = 14;

// Signed decimal: leading blanks, an optional sign, digits up to the first
// other character; no digits gives 0. Wraps in 32 bits like the C library.
int32_t ParseNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + uint32_t(text[i] - '0');
  // The digits gather unsigned, so overflow wraps: "4294967297" gives 1. For "-12", 0u - 12 is
  // 4294967284, which converts to -12.
  return int32_t(negative ? 0u - value : value);
}
}  // namespace

void ShowMessage(Ui& ui, const char* text) {
  MouseHidden hidden(ui);
  // A 14-character text gives h = 7: it starts at column 33 and ends at 46, one short of the box's
  // last column 47. With 15 characters it fills the box exactly.
  const int h = int(std::strlen(text)) / 2;
  DrawBox(ui, 40 - h, kMessageRow, 40 + h, kMessageRow, true);
  PutStringAt(ui, int16_t(40 - h), kMessageRow, text, TextNormal);
}

bool AskYesNo(Ui& ui, const char* question) {
  EnterDialog(ui);
  ShowMessage(ui, question);
  for (;;) {
    const CommandCode answer = WaitEvent(ui);
    const bool press = ui.mouse.buttons > 0 && ui.mouse.previousButtons == 0;
    if (answer != kMouseEvent || press) return answer == 'y' || answer == 'Y';
  }
}

int32_t PromptNumber(Ui& ui, const char* text) {
  const std::optional<std::string> typed = PromptText(ui, text);
  // ENTER on an empty field gives 0, not kPromptCancelled, since the optional then holds an empty
  // string.
  return typed ? ParseNumber(*typed) : kPromptCancelled;
}

std::optional<std::string> PromptText(Ui& ui, const char* text) {
  MouseHidden hidden(ui);
  EnterDialog(ui);
  const int h = int(std::strlen(text)) / 2;
  DrawBox(ui, 40 - h, 13, h + 51, 15, true);
  DrawBox(ui, h + 42, kMessageRow, h + 50, kMessageRow, false);
  PutStringAt(ui, int16_t(40 - h), kMessageRow, text, TextNormal);
  // Edited here and mirrored into the shared number text, which a panel
  // refresh may rewrite while the prompt waits.
  std::string typed;
  size_t p = 0;
  for (;;) {
    ui.screen.NumberText = typed;
    // The eight blanks, as many as kPromptFieldLength, wipe characters that the last edit removed.
    PutStringAt(ui, int16_t(h + 42), kMessageRow, "        ", TextInverse);
    PutStringAt(ui, int16_t(h + 42), kMessageRow, typed.c_str(), TextInverse);
    const CommandCode code = WaitEvent(ui);
    if (code == kKeyEnter) return typed;
    if (code == kKeyEsc) return std::nullopt;
    EditLine(typed, p, code, kPromptFieldLength);
  }
}

void PutTextBlock(Ui& ui, const std::string& text) {
  const TextCursor start = ui.screen.cursor;
  size_t lineStart = 0;
  // The test with <= lets a closing newline count as one more, empty line, while the second test
  // keeps an empty text from drawing anything.
  for (int16_t row = start.row; lineStart <= text.size() && !text.empty(); ++row) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    const std::string line = text.substr(lineStart, lineEnd - lineStart);
    ui.screen.cursor = {start.column, row};
    PutStringN(ui, 80, line.c_str(), TextNormal);
    lineStart = lineEnd + 1;
  }
}

}  // namespace wv
