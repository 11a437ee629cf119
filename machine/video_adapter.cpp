#include "machine/video_adapter.h"

#include <algorithm>

namespace wv {

const std::array<Rgb, 16> VideoAdapter::kDefaultPalette = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

void VideoAdapter::SetMode(int16_t newMode) {
  mode = newMode;
  for (auto& plane : planes) plane.fill(0);
}

int VideoAdapter::VisibleHeight() const { return mode == kMonochromeMode ? 480 : 350; }

uint8_t VideoAdapter::PixelColour(int x, int y) const {
  const int byte = y * kBytesPerLine + x / 8;
  const int bit = 7 - x % 8;
  uint8_t colour = 0;
  for (int p = 0; p < 4; ++p) colour |= ((planes[p][byte] >> bit) & 1) << p;
  return colour;
}

void VideoAdapter::SetPixelColour(int x, int y, uint8_t colour) {
  const int byte = y * kBytesPerLine + x / 8;
  const uint8_t bit = uint8_t(0x80 >> (x % 8));
  for (int p = 0; p < 4; ++p) {
    if (colour & (1 << p))
      planes[p][byte] |= bit;
    else
      planes[p][byte] &= uint8_t(~bit);
  }
}

// Mode 17 has one colour on a real monitor; showing the planes as shades of
// grey keeps waveform, highlight, pointer and text apart on today's screens.
Rgb VideoAdapter::DisplayColour(uint8_t index) const {
  const Rgb c = kDefaultPalette[index & 15];
  if (mode != kMonochromeMode) return c;
  const uint8_t grey = uint8_t((c.r * 30 + c.g * 59 + c.b * 11) / 100);
  return {grey, grey, grey};
}

namespace {

// A byte of one plane spread over eight lanes, its leftmost pixel in the
// lowest: lane i holds bit 7 - i of the byte.
constexpr std::array<uint64_t, 256> kSpreadBits = [] {
  std::array<uint64_t, 256> spread{};
  for (int byte = 0; byte < 256; ++byte)
    for (int i = 0; i < 8; ++i) spread[size_t(byte)] |= uint64_t((byte >> (7 - i)) & 1) << (8 * i);
  return spread;
}();

}  // namespace

void VideoAdapter::RenderRgb(uint32_t* out) const { RenderRgbRows(out, 0, VisibleHeight()); }

void VideoAdapter::RenderRgbRows(uint32_t* picture, int firstRow, int endRow) const {
  uint32_t* out = picture + size_t(firstRow) * kScreenWidth;
  if (mode == kTextMode) {
    std::fill(out, picture + size_t(endRow) * kScreenWidth, 0);
    return;
  }
  std::array<uint32_t, 16> lookup;
  for (int i = 0; i < 16; ++i) {
    const Rgb c = DisplayColour(uint8_t(i));
    lookup[size_t(i)] = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
  }
  // Eight pixels at a time: their colour indexes side by side in one word.
  for (int byte = firstRow * kBytesPerLine; byte < endRow * kBytesPerLine; ++byte) {
    uint64_t colours = 0;
    for (int p = 0; p < 4; ++p) colours |= kSpreadBits[planes[size_t(p)][size_t(byte)]] << p;
    for (int i = 0; i < 8; ++i, colours >>= 8) *out++ = lookup[colours & 0xF];
  }
}

}  // namespace wv
