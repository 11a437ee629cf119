#include "tests/editor_fixture.h"

#include "shell/main_loop.h"
#include "tests/picture_file.h"

namespace wv::testing {

void HeadlessEditor::MainLoopPassForTest() { MainLoopPass(ed); }

std::string HeadlessEditor::TextAt(int column, int row, int length, uint16_t colour) const {
  const uint8_t foreground = colour & 0x0F, background = (colour >> 8) & 0x0F;
  std::string text;
  for (int c = column; c < column + length; ++c) {
    Glyph cell{};
    for (int k = 0; k < 8; ++k) {
      const size_t byte = size_t((8 * row + k) * kBytesPerLine + c);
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
    text += GlyphCharacter(cell);
  }
  return text;
}

}  // namespace wv::testing
