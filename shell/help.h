// The help pages on F1.
#pragma once

namespace wv {

struct Editor;

void ShowHelp(Editor& ed);

}  // namespace wv
