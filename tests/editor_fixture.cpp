#include "tests/editor_fixture.h"

#include "machine/builtin_font.h"
#include "shell/main_loop.h"

namespace wv::testing {

void HeadlessEditor::MainLoopPassForTest() { MainLoopPass(ed); }

std::string HeadlessEditor::TextAtLine(int column, int line, int length, uint16_t colour) const {
  const uint8_t foreground = colour & 0x0F, background = (colour >> 8) & 0x0F;
  std::string text;
  for (int c = column; c < column + length; ++c) {
    Glyph cell{};
    for (int k = 0; k < 8; ++k) {
      const size_t byte = size_t((line + k) * kBytesPerLine + c);
      // A plane that holds the glyph unchanged tells the shape.
      for (int p = 0; p < 3; ++p) {
        if (foreground & (1 << p)) {
          cell[k] = machine.video.planes[p][byte];
          break;
        }
        if (background & (1 << p)) {
          cell[k] = uint8_t(~machine.video.planes[p][byte]);
          break;
        }
      }
    }
    char found = '?';
    // Blank first: several codes are blank, and a blank cell reads as ' '.
    if (cell == BuiltInFont()[' ']) {
      found = ' ';
    } else {
      for (int code = 33; code < 256; ++code)
        if (BuiltInFont()[code] == cell) {
          found = char(code);
          break;
        }
    }
    text += found;
  }
  return text;
}

}  // namespace wv::testing
