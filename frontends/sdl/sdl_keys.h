// SDL's keys as the PC keyboard's BIOS codes. Printable characters come from
// SDL's text input, so shifted characters and keyboard layouts type what the
// key cap says; every other key is mapped here.
#pragma once
#include <SDL_keyboard.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/keyboard_buffer.h"

namespace wv {

struct KeyDownMapping {
  enum Kind {
    Code,        // key is the code this press puts in the buffer
    Text,        // the text input that follows the press gives the code
    Unbuffered,  // the keyboard interrupt sees it, the buffer gets nothing
    FullScreen,  // Alt+Enter: the window toggles full screen (and is Unbuffered)
  } kind;
  BiosKey key;
};

KeyDownMapping MapKeyDown(SDL_Keycode sym, uint16_t mod);

// The codes of the characters of one text input event (UTF-8), code page
// 437's beyond ASCII among them; characters the PC cannot type are left out.
std::vector<BiosKey> TextKeys(std::string_view utf8);

}  // namespace wv
