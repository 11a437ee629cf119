/*
 * Translates between code page 437 bytes and Unicode through a single 256-entry table, built at
 * compile time and indexed by code. Code to character is a plain lookup; the reverse searches the
 * same table, so the two directions cannot disagree, and then tries a short list of lookalikes.
 * UTF-8 text takes that reverse path one decoded character at a time.
 */
#include "machine/code_page_437.h"

#include <array>

#include "host/utf8.h"

namespace wv {

namespace {

constexpr char kUnshown = '?';
constexpr uint8_t kFirstAsciiCode = 0x20, kLastAsciiCode = 0x7E;
constexpr size_t kCodes = 256;

// By code; ASCII's printable characters stand for themselves.
constexpr std::array<char32_t, kCodes> kCharacters = [] {
  // Sets codes 00 to 1F; the rest hold zero until the two loops below fill them.
  std::array<char32_t, kCodes> table{
      0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
      0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
      0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
      0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
  };
  for (uint8_t code = kFirstAsciiCode; code <= kLastAsciiCode; ++code) table[code] = code;
  // Position decides the code: entry 0 lands at 7F, entry 1 at 80, entry 128 at FF. Dropping one
  // shifts all that follow and leaves FF as U+0000; one too many fails to compile.
  constexpr char32_t kFrom7F[] = {
      0x2302,                                                                          // 7F
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB,  // 80
      0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,                                  //
      0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,  // 90
      0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,                                  //
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310,  // A0
      0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,                                  //
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563,  // B0
      0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,                                  //
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554,  // C0
      0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,                                  //
      0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518,  // D0
      0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,                                  //
      0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,  // E0
      0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,                                  //
      0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219,  // F0
      0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,                                  //
  };
  for (size_t k = 0; k < std::size(kFrom7F); ++k) table[kLastAsciiCode + 1 + k] = kFrom7F[k];
  return table;
}();

// Characters the font's glyphs stood for as well: the PC's one letter for
// the German sharp s and the Greek beta, its micro sign for mu, its omega
// for the ohm sign.
struct SharedGlyph {
  char32_t character;
  uint8_t code;
};
// Consulted for characters only, never for codes: U+03B2 gives E1, but E1 gives back U+00DF.
constexpr SharedGlyph kSharedGlyphs[] = {{0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2126, 0xEA}};

}  // namespace

char32_t Cp437Character(uint8_t code) { return kCharacters[code]; }

std::optional<uint8_t> Cp437Code(char32_t character) {
  // Code 0 holds U+0000 in the table, so the search below would otherwise return 0 instead of
  // none.
  if (character == 0) return std::nullopt;
  if (character >= kFirstAsciiCode && character <= kLastAsciiCode) return uint8_t(character);
  // Control characters find no match, because codes below 20 hold graphics: a newline, U+000A, is
  // absent since code 0A holds U+25D9.
  for (size_t code = 0; code < kCodes; ++code)
    if (kCharacters[code] == character) return uint8_t(code);
  for (const SharedGlyph& shared : kSharedGlyphs)
    if (shared.character == character) return shared.code;
  return std::nullopt;
}

std::string Cp437ToUtf8(uint8_t code) { return EncodeUtf8(kCharacters[code]); }

std::string ShownInCp437(std::string_view utf8) {
  std::string shown;
  // Moves by whole characters, so the two bytes C3 A9 (U+00E9) give the one code 82. A decoded
  // length of 0 would loop forever.
  for (size_t at = 0; at < utf8.size();) {
    const Utf8Step step = DecodeUtf8(utf8, at);
    const std::optional<uint8_t> code = Cp437Code(step.character);
    // Where char is signed, codes from 80 up are stored as negative values; convert to uint8_t
    // before indexing with them.
    shown += code ? char(*code) : kUnshown;
    at += step.length;
  }
  return shown;
}

}  // namespace wv
