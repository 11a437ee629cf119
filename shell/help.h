// The help pages on F1: the quick key help, and on a second F1 the general help.
#pragma once
#include <string>

namespace wv {

struct Editor;

constexpr int kHelpPageRows = 41;
constexpr int kHelpPageWidth = 78;

// Page 1 or 2: every row padded to the page width and ended by a line feed.
std::string HelpPageText(int page);
void ShowHelp(Editor& ed);

}  // namespace wv
