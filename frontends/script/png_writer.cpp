#include "frontends/script/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "machine/video_adapter.h"

namespace wv {

bool WriteScreenPng(const VideoAdapter& video, const std::string& path) {
  const int width = kScreenWidth, height = video.VisibleHeight();
  std::vector<uint32_t> pixels(size_t(width * height));
  video.RenderRgb(pixels.data());
  std::vector<png_byte> rows(size_t(width * height * 3));
  for (size_t i = 0; i < pixels.size(); ++i) {
    rows[3 * i] = png_byte(pixels[i] >> 16);
    rows[3 * i + 1] = png_byte(pixels[i] >> 8);
    rows[3 * i + 2] = png_byte(pixels[i]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  // Through a stream of our own: libpng's own file writer removes whatever the
  // path names when a write fails, a device node such as /dev/full included.
  std::FILE* file = std::fopen(path.c_str(), "wbe");
  if (!file) return false;
  const bool written = png_image_write_to_stdio(&image, file, 0, rows.data(), width * 3, nullptr) != 0;
  return (std::fclose(file) == 0) && written;
}

}  // namespace wv
