/*
 * Converts between UTF-8 bytes and characters with one table of lead bytes, used in both
 * directions. Decoding finds the row that fits the lead byte, gathers six bits from each following
 * byte and then checks the value's range. A failure takes one byte, so a loop over steps always
 * advances and resumes at the next byte.
 */
#include "host/utf8.h"

#include <cstdint>

namespace wv {

namespace {

constexpr char32_t kLastCharacter = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800, kLastSurrogate = 0xDFFF;
constexpr uint8_t kContinuationMask = 0xC0, kContinuationBits = 0x80, kContinuationPayload = 0x3F;
constexpr int kBitsPerContinuation = 6;

struct Lead {
  uint8_t mask, bits;  // the lead byte's marker
  size_t length;
  char32_t least;  // the smallest character of this length: a smaller one is an overlong form
};
// Row n describes sequences of n + 1 bytes with rising least values; EncodeUtf8 relies on that
// order.
constexpr Lead kLeads[] = {
    {0x80, 0x00, 1, 0x0},
    {0xE0, 0xC0, 2, 0x80},
    {0xF0, 0xE0, 3, 0x800},
    {0xF8, 0xF0, 4, 0x10000},
};

}  // namespace

Utf8Step DecodeUtf8(std::string_view text, size_t at) {
  const uint8_t lead = uint8_t(text[at]);
  for (const Lead& l : kLeads) {
    if ((lead & l.mask) != l.bits) continue;
    // A sequence cut off by the end of the text fails at its lead byte.
    if (at + l.length > text.size()) break;
    char32_t character = lead & uint8_t(~l.mask);
    for (size_t k = 1; k < l.length; ++k) {
      const uint8_t next = uint8_t(text[at + k]);
      if ((next & kContinuationMask) != kContinuationBits) return {kNotUtf8, 1};
      // For C3 A9 the lead leaves 3, and 3 << 6 | 0x29 gives 0xE9.
      character = character << kBitsPerContinuation | (next & kContinuationPayload);
    }
    const bool surrogate = character >= kFirstSurrogate && character <= kLastSurrogate;
    // C0 80 decodes to 0, below the 0x80 that two bytes need, and is refused here.
    if (character < l.least || character > kLastCharacter || surrogate) break;
    return {character, l.length};
  }
  return {kNotUtf8, 1};
}

std::vector<std::string> Utf8Characters(std::string_view text) {
  std::vector<std::string> characters;
  for (size_t at = 0; at < text.size();) {
    const size_t length = DecodeUtf8(text, at).length;
    characters.emplace_back(text.substr(at, length));
    at += length;
  }
  return characters;
}

std::string EncodeUtf8(char32_t character) {
  size_t length = 1;
  while (length < std::size(kLeads) && character >= kLeads[length].least) ++length;
  std::string bytes(length, '\0');
  // The low six bits go into the last byte first, leaving the lead's bits for the end: U+20AC
  // becomes AC, then 82, then E2.
  for (size_t k = length - 1; k > 0; --k, character >>= kBitsPerContinuation)
    bytes[k] = char(kContinuationBits | (character & kContinuationPayload));
  bytes[0] = char(kLeads[length - 1].bits | character);
  return bytes;
}

}  // namespace wv
