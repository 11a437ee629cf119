/*
 * Decodes the built-in PNG into RGBA bytes in memory, wraps them in a temporary SDL surface and
 * gives that to the window; a step that fails returns before the window is touched.
 */
#include "frontends/sdl/window_icon.h"

#include <SDL.h>
#include <png.h>

#include <vector>

namespace wv {

namespace {
constexpr int kBitsPerPixel = 32, kBytesPerPixel = 4;
}  // namespace

void SetWindowIcon(SDL_Window* window) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, kWindowIconPng, kWindowIconPngSize)) return;
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return;
  const int width = int(image.width), height = int(image.height);
  // The surface borrows the pixels without copying them, so the vector has to outlive it. RGBA32
  // means R, G, B, A in byte order, as PNG_FORMAT_RGBA does.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, kBitsPerPixel,
                                                         width * kBytesPerPixel, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace wv
