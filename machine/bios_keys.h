// BIOS key codes (ASCII byte and scan code) of a US keyboard, and the other
// characters of code page 437 as a national keyboard types them, for front ends.
#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "machine/keyboard_buffer.h"

namespace wv {

// The key that types printable character c (32..126), with its scan code.
std::optional<BiosKey> CharacterKey(char c);
// The keystroke of each character of UTF-8 text: a US key's code for
// ASCII's printable characters; for the other characters of code page 437
// their code with no key's scan code, as a national keyboard's driver, or Alt
// and the keypad, typed them. None for a character the PC cannot type.
std::vector<std::optional<BiosKey>> TypedKeys(std::string_view utf8);
// ESC ENTER TAB SHIFT-TAB BACKSPACE SPACE INS DEL HOME END PGUP PGDN UP DOWN
// LEFT RIGHT F1..F12 CTRL-A..CTRL-Z.
std::optional<BiosKey> NamedKey(std::string_view name);

}  // namespace wv
