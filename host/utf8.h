// UTF-8, the encoding of file names and text on today's systems.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wv {

// A byte that begins no whole UTF-8 sequence stands for no character.
constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// One character of UTF-8 text and the bytes it takes. Only the shortest form
// of a character counts, and no surrogate or value past U+10FFFF: a byte that
// begins anything else is a step of its own, kNotUtf8.
struct Utf8Step {
  char32_t character;
  size_t length;
};
// The step at `at` (< text.size()).
Utf8Step DecodeUtf8(std::string_view text, size_t at);

// The text cut into its characters, each as its own bytes; a byte that is no
// UTF-8 is one by itself. Joined again, they are the text.
std::vector<std::string> Utf8Characters(std::string_view text);

std::string EncodeUtf8(char32_t character);

}  // namespace wv
