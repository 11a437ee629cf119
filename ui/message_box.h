// The message box, the number prompt and multi-line text.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace wv {

struct Ui;

constexpr int32_t kPromptCancelled = -999;
// Shown before every long loop; the closing redraw removes it.
constexpr const char* kPleaseWaitText = "Please wait...";

void ShowMessage(Ui& ui, const char* text);
// Shows the question and waits for its answer: true for "y" or "Y", false for
// any other key or a button press. The release or drag of a click made before
// the question (a double click that led to it) is no answer.
bool AskYesNo(Ui& ui, const char* question);
// The typed number, or -999 when the prompt was left with ESC.
int32_t PromptNumber(Ui& ui, const char* text);
// The number prompt's box and field for any text: what was typed, or
// nothing when the prompt was left with ESC.
std::optional<std::string> PromptText(Ui& ui, const char* text);
// Lines from the current TextCursor column, one text row each, at most 80
// characters a line.
void PutTextBlock(Ui& ui, const std::string& text);

}  // namespace wv
