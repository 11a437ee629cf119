// The Clipboard: the bytes of the last cut or copy, in a buffer of the size
// the start-up chose (none by default).
#pragma once
#include <cstdint>

namespace wv {

struct Clipboard {
  int32_t CutLen = 0;
  int32_t ClipboardSize = 0;
  uint8_t* bytes = nullptr;  // ClipboardSize + 16 bytes
};

}  // namespace wv
