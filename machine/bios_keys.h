// BIOS key codes (ASCII byte and scan code) of a US keyboard, for front ends.
#pragma once
#include <optional>
#include <string_view>

#include "machine/keyboard_buffer.h"

namespace wv {

// The key that types printable character c (32..126), with its scan code.
std::optional<BiosKey> CharacterKey(char c);
// ESC ENTER TAB SHIFT-TAB BACKSPACE SPACE INS DEL HOME END PGUP PGDN UP DOWN
// LEFT RIGHT F1..F12 CTRL-A..CTRL-Z.
std::optional<BiosKey> NamedKey(std::string_view name);

}  // namespace wv
