// Stand-in for the EGA/VGA adapter: four bit planes of 640x480 pixels, the
// default 16-colour palette and the video modes the editor uses.
#pragma once
#include <array>
#include <cstdint>

namespace wv {

constexpr int kScreenWidth = 640;
constexpr int kPlaneHeight = 480;
constexpr int kBytesPerLine = kScreenWidth / 8;
constexpr int kPlaneBytes = kBytesPerLine * kPlaneHeight;

enum VideoMode : int16_t {
  kTextMode = 3,        // the start-up text mode, shown blank
  kEgaMode = 16,        // 640x350, 16 colours
  kMonochromeMode = 17  // 640x480, 2 colours
};

struct Rgb {
  uint8_t r, g, b;
};

class VideoAdapter {
 public:
  // Bit planes 0..3: pixel (x, y) is bit 7 - x % 8 of byte y * 80 + x / 8.
  std::array<std::array<uint8_t, kPlaneBytes>, 4> planes{};

  void SetMode(int16_t newMode);  // clears the planes, as the BIOS does
  int16_t Mode() const { return mode; }
  int VisibleHeight() const;  // 350, 480, or 350 for the (blank) text mode

  uint8_t PixelColour(int x, int y) const;
  void SetPixelColour(int x, int y, uint8_t colour);
  // The colour the monitor shows for a colour index in the current mode.
  Rgb DisplayColour(uint8_t index) const;
  // Renders the visible picture as 0xRRGGBB pixels, VisibleHeight() rows.
  void RenderRgb(uint32_t* out) const;
  // Renders rows [firstRow, endRow) of it into their place in `picture`.
  void RenderRgbRows(uint32_t* picture, int firstRow, int endRow) const;

  static const std::array<Rgb, 16> kDefaultPalette;

 private:
  int16_t mode = kTextMode;
};

}  // namespace wv
