#include "frontends/sdl/window_title.h"

#include <cstdint>

namespace wv {

namespace {

constexpr const char* kProgramName = "Wavecarver";
constexpr const char* kSeparator = " \u2014 ";  // an em dash between the program and the file

// Length of the UTF-8 sequence that lead begins, or 0 when it begins none.
size_t SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 0;
}

bool ContinuationByte(char c) { return (uint8_t(c) >> 6) == 0x2; }

std::string ValidUtf8(const std::string& text) {
  std::string valid;
  for (size_t i = 0; i < text.size();) {
    const size_t length = SequenceLength(uint8_t(text[i]));
    bool whole = length > 0 && i + length <= text.size();
    for (size_t k = 1; whole && k < length; ++k) whole = ContinuationByte(text[i + k]);
    valid += whole ? text.substr(i, length) : "?";
    i += whole ? length : 1;
  }
  return valid;
}

}  // namespace

std::string WindowTitle(const std::string& documentName) {
  if (documentName.empty()) return kProgramName;
  return kProgramName + (kSeparator + ValidUtf8(documentName));
}

}  // namespace wv
