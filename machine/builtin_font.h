// The program's own 8x8 font in code page 437 order: byte k of a glyph is its
// pixel row k, the most significant bit the leftmost pixel.
#pragma once
#include <array>
#include <cstdint>

namespace wv {

using Glyph = std::array<uint8_t, 8>;
const std::array<Glyph, 256>& BuiltInFont();

}  // namespace wv
