// The program's icon on its window, so the window manager shows it whether
// or not the menu entry's icon is installed.
#pragma once
#include <cstddef>

struct SDL_Window;

namespace wv {

// share/wavecarver.png, built into the program.
extern const unsigned char kWindowIconPng[];
extern const size_t kWindowIconPngSize;

// Leaves the window as it is when the picture cannot be decoded.
void SetWindowIcon(SDL_Window* window);

}  // namespace wv
