/*
 * Builds the 256-glyph table once, on the first call; glyphs not set here stay all zero.
 */
#include "platform/builtin_font.h"

namespace wv {

const std::array<Glyph, 256>& BuiltInFont() {
  static const std::array<Glyph, 256> font = [] {
    std::array<Glyph, 256> f{};
    for (int c = 1; c < 32; ++c) f[c].fill(0x55);
    f['A'] = {0x0C, 0x1E, 0x33, 0x33, 0x3F, 0x33, 0x33, 0x00};
    return f;
  }();
  return font;
}

}  // namespace wv
