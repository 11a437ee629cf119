// The help pages on F1: the quick key help, and on a second F1 the general
// help; on F2 the keys beyond those.
#pragma once
#include <string>

namespace wv {

struct Editor;

constexpr int kHelpPageRows = 41;
constexpr int kHelpPageWidth = 78;

constexpr int kNewKeysPage = 3;

// Page 1, 2 or 3: every row padded to the page width and ended by a line feed.
std::string HelpPageText(int page);
void ShowHelp(Editor& ed);
void ShowNewKeysHelp(Editor& ed);

}  // namespace wv
