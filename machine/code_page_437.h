// The old PC's character set, code page 437, which its font draws: the
// character each code shows, and today's UTF-8 text in its codes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wv {

// What the font draws for a code: ASCII, the graphic characters of the
// codes below 32 and of 127 (☺ … ▼, ⌂), and letters, lines and signs above
// (Ç … ■, 255 a no-break space). Code 0 draws nothing: U+0000.
char32_t Cp437Character(uint8_t code);
// The code that draws `character`; none for one the set lacks (control
// characters among them, and U+0000).
std::optional<uint8_t> Cp437Code(char32_t character);

// The character of a code as UTF-8.
std::string Cp437ToUtf8(uint8_t code);
// UTF-8 text as the screen shows it, one code a character: a character the
// set lacks, or a byte that is no UTF-8, shows as '?'.
std::string ShownInCp437(std::string_view utf8);

}  // namespace wv
