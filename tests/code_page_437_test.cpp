#include "machine/code_page_437.h"

#include <gtest/gtest.h>

#include "host/utf8.h"

namespace wv {
namespace {

// A few codes of each part of the set, the ends of each run among them.
TEST(CodePage437, EachCodeDrawsItsCharacter) {
  const struct {
    uint8_t code;
    char32_t character;
  } cases[] = {
      {0x01, U'\u263A'}, {0x0F, U'\u263C'}, {0x10, U'\u25BA'}, {0x14, U'\u00B6'}, {0x15, U'\u00A7'},
      {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'},
      {0x80, U'\u00C7'}, {0x81, U'\u00FC'}, {0x82, U'\u00E9'}, {0x84, U'\u00E4'}, {0x8E, U'\u00C4'},
      {0x94, U'\u00F6'}, {0x99, U'\u00D6'}, {0x9A, U'\u00DC'}, {0x9E, U'\u20A7'}, {0x9F, U'\u0192'},
      {0xA4, U'\u00F1'}, {0xA5, U'\u00D1'}, {0xA9, U'\u2310'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'},
      {0xC4, U'\u2500'}, {0xC5, U'\u253C'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'},
      {0xE0, U'\u03B1'}, {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xE6, U'\u00B5'}, {0xEA, U'\u03A9'},
      {0xEF, U'\u2229'}, {0xF0, U'\u2261'}, {0xF8, U'\u00B0'}, {0xFD, U'\u00B2'}, {0xFE, U'\u25A0'},
      {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437Character(c.code), c.character) << int(c.code);
    EXPECT_EQ(Cp437Code(c.character), c.code) << int(c.code);
  }
}

TEST(CodePage437, EveryCodeButZeroComesBackFromItsCharacter) {
  for (int code = 1; code < 256; ++code) EXPECT_EQ(Cp437Code(Cp437Character(uint8_t(code))), code) << code;
}

TEST(CodePage437, ControlCharactersAndThoseTheSetLacksHaveNoCode) {
  for (const char32_t character : {U'\0', U'\t', U'\n', U'\x1F', U'\x7F', U'\u0080', U'\u20AC', U'\u97F3'})
    EXPECT_EQ(Cp437Code(character), std::nullopt) << uint32_t(character);
  EXPECT_EQ(Cp437Code(kNotUtf8), std::nullopt);
  // Letters the PC drew with the glyph of another.
  EXPECT_EQ(Cp437Code(U'\u03B2'), 0xE1);  // beta as sharp s
  EXPECT_EQ(Cp437Code(U'\u03BC'), 0xE6);  // mu as the micro sign
  EXPECT_EQ(Cp437Code(U'\u2126'), 0xEA);  // the ohm sign as omega
}

TEST(CodePage437, TextIsShownOneCellACharacter) {
  const struct {
    std::string utf8, shown;
  } cases[] = {
      {"drum.wav", "drum.wav"},
      {"caf\xC3\xA9", "caf\x82"},
      {"\xC3\xA4\xC3\x9F\xC3\xB1\xCE\xA3", "\x84\xE1\xA4\xE4"},  // ä ß ñ Σ
      {"\xE2\x94\x80\xE2\x94\xBC", "\xC4\xC5"},                  // ─ ┼
      {"\xE2\x82\xAC 5", "? 5"},                                 // the euro sign
      {"\xE9\x9F\xB3.raw", "?.raw"},                             // one character beyond the set, one cell
      {"a\xFF"
       "b",
       "a?b"},                       // no UTF-8
      {"\xC3", "?"},                 // cut short
      {"\xC0\xAF", "??"},            // an overlong '/'
      {"\xED\xA0\x80", "???"},       // a surrogate
      {"\xF4\x90\x80\x80", "????"},  // past U+10FFFF
      {"\x01\x7F", "??"},            // control characters
  };
  for (const auto& c : cases) EXPECT_EQ(ShownInCp437(c.utf8), c.shown) << c.utf8;
}

TEST(CodePage437, ACodeBecomesItsCharactersUtf8) {
  EXPECT_EQ(Cp437ToUtf8('a'), "a");
  EXPECT_EQ(Cp437ToUtf8(0x84), "\xC3\xA4");
  EXPECT_EQ(Cp437ToUtf8(0x15), "\xC2\xA7");
  EXPECT_EQ(Cp437ToUtf8(0xC5), "\xE2\x94\xBC");
}

// Each length of UTF-8 at its ends, and text cut into its characters.
TEST(Utf8, CharactersOfEachLengthGoThereAndBack) {
  for (const char32_t character :
       {U'\x20', U'\x7F', U'\u0080', U'\u07FF', U'\u0800', U'\uFFFD', U'\U00010000', U'\U0010FFFF'}) {
    const std::string bytes = EncodeUtf8(character);
    const Utf8Step step = DecodeUtf8(bytes, 0);
    EXPECT_EQ(step.character, character) << uint32_t(character);
    EXPECT_EQ(step.length, bytes.size()) << uint32_t(character);
  }
  EXPECT_EQ(Utf8Characters("a\xC3\xA4\xFF\xE2\x82"),
            (std::vector<std::string>{"a", "\xC3\xA4", "\xFF", "\xE2", "\x82"}));
}

}  // namespace
}  // namespace wv
