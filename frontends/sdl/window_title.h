// The window's title: the program's name, and the file's when there is one.
// Pure text, so the rules can be checked without a display.
#pragma once
#include <string>

#include "machine/desktop.h"

namespace wv {

// "Wavecarver", or "Wavecarver — <name>", "Wavecarver — *<name>" while the
// work differs from the file. SDL takes titles in UTF-8: bytes of the name
// that are none show as '?'.
std::string WindowTitle(const ShownDocument& document);

}  // namespace wv
