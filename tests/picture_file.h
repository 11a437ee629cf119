// Pictures read back from files, for tests that look at what was shown: the
// program's PNG screenshots, and X window dumps as binary PPM.
#pragma once
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/builtin_font.h"
#include "machine/video_adapter.h"

namespace wv::testing {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return &rgb[size_t((y * width + x) * 3)]; }
  // The palette index whose colour the pixel shows (-1 for none).
  int Colour(int x, int y) const {
    const uint8_t* p = At(x, y);
    for (int i = 0; i < 16; ++i) {
      const Rgb c = VideoAdapter::kDefaultPalette[size_t(i)];
      if (c.r == p[0] && c.g == p[1] && c.b == p[2]) return i;
    }
    return -1;
  }
};

// The character whose glyph a text cell shows: ' ' for a blank one (several
// codes are blank), '?' for one the font does not have.
inline char GlyphCharacter(const Glyph& cell) {
  if (cell == BuiltInFont()[' ']) return ' ';
  for (int code = 1; code < 256; ++code)
    if (BuiltInFont()[size_t(code)] == cell) return char(code);
  return '?';
}

// The text of a row of cells in a picture of the screen, read from the
// pixels of the foreground colour.
inline std::string CellsShown(const Picture& screen, int column, int row, int length, int foreground) {
  std::string text;
  for (int c = column; c < column + length; ++c) {
    Glyph cell{};
    for (int k = 0; k < 8; ++k)
      for (int b = 0; b < 8; ++b)
        if (screen.Colour(8 * c + b, 8 * row + k) == foreground) cell[size_t(k)] |= uint8_t(0x80 >> b);
    text += GlyphCharacter(cell);
  }
  return text;
}

// Empty when the file is not a PNG.
inline Picture ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.width = int(image.width), picture.height = int(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr);
  return picture;
}

// The text of a row of cells in a screenshot, read by matching the font's
// glyphs to the pixels of the colour's foreground ('?' where none matches).
inline std::string TextInPicture(const Picture& picture, int column, int row, int length, uint16_t colour) {
  const int foreground = colour & 0x0F;
  const auto& font = BuiltInFont();
  std::string text;
  for (int c = column; c < column + length; ++c) {
    Glyph cell{};
    for (int line = 0; line < int(cell.size()); ++line)
      for (int bit = 0; bit < 8; ++bit)
        if (picture.Colour(8 * c + bit, 8 * row + line) == foreground)
          cell[size_t(line)] |= uint8_t(0x80 >> bit);
    // From the blank on: several codes below it are blank too.
    const auto found = std::find(font.begin() + ' ', font.end(), cell);
    text += found == font.end() ? '?' : char(found - font.begin());
  }
  return text;
}

// A binary PPM ("P6", 8 bits a channel) held in `bytes`; empty when it is not one.
inline Picture ParsePpm(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string magic;
  int width = 0, height = 0, most = 0;
  in >> magic >> width >> height >> most;
  Picture picture;
  if (magic != "P6" || width <= 0 || height <= 0 || most != 255) return picture;
  in.get();  // the one blank before the pixels
  picture.rgb.resize(size_t(width) * size_t(height) * 3);
  if (!in.read(reinterpret_cast<char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()))) return {};
  picture.width = width, picture.height = height;
  return picture;
}

}  // namespace wv::testing
