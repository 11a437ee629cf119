#include "ui/message_box.h"

#include <cstdlib>
#include <cstring>

#include "shell/editor.h"
#include "ui/input.h"
#include "ui/line_editor.h"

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
  return int32_t(negative ? 0u - value : value);
}
}  // namespace

void ShowMessage(Editor& ed, const char* text) {
  MouseHidden hidden(ed);
  const int h = int(std::strlen(text)) / 2;
  DrawBox(ed, 40 - h, kMessageRow, 40 + h, kMessageRow, true);
  PutStringAt(ed, int16_t(40 - h), kMessageRow, text, TextNormal);
}

bool AskYesNo(Editor& ed, const char* question) {
  EnterDialog(ed);
  ShowMessage(ed, question);
  for (;;) {
    const CommandCode answer = WaitEvent(ed);
    const bool press = ed.mouse.buttons > 0 && ed.mouse.previousButtons == 0;
    if (answer != kMouseEvent || press) return answer == 'y' || answer == 'Y';
  }
}

int32_t PromptNumber(Editor& ed, const char* text) {
  MouseHidden hidden(ed);
  EnterDialog(ed);
  const int h = int(std::strlen(text)) / 2;
  DrawBox(ed, 40 - h, 13, h + 51, 15, true);
  DrawBox(ed, h + 42, kMessageRow, h + 50, kMessageRow, false);
  PutStringAt(ed, int16_t(40 - h), kMessageRow, text, TextNormal);
  // Edited here and mirrored into the shared number text, which a panel
  // refresh may rewrite while the prompt waits.
  std::string typed;
  size_t p = 0;
  for (;;) {
    ed.screen.NumberText = typed;
    PutStringAt(ed, int16_t(h + 42), kMessageRow, "        ", TextInverse);
    PutStringAt(ed, int16_t(h + 42), kMessageRow, typed.c_str(), TextInverse);
    const CommandCode code = WaitEvent(ed);
    if (code == kKeyEnter) return ParseNumber(typed);
    if (code == kKeyEsc) return kPromptCancelled;
    EditLine(typed, p, code, kPromptFieldLength);
  }
}

void PutTextBlock(Editor& ed, const std::string& text) {
  const TextCursor start = ed.screen.cursor;
  size_t lineStart = 0;
  for (int16_t row = start.row; lineStart <= text.size() && !text.empty(); ++row) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    const std::string line = text.substr(lineStart, lineEnd - lineStart);
    ed.screen.cursor = {start.column, row};
    PutStringN(ed, 80, line.c_str(), TextNormal);
    lineStart = lineEnd + 1;
  }
}

}  // namespace wv
