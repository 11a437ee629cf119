// The renderer that draws the window's picture.
#pragma once
#include <string_view>

struct SDL_Window;
struct SDL_Renderer;

namespace wv {

// SDL's first choice, unless that is OpenGL drawn by the processor (a display
// without a graphics card: Xvfb, a remote desktop). There every picture wakes
// a rasterizer thread per core for a few milliseconds, and SDL's software
// renderer drawing straight into the window does the same work for a
// fraction of it. A renderer the user chose (SDL_RENDER_DRIVER) is kept.
// Null when there is none.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window);

// Whether an OpenGL renderer string names a rasterizer that runs on the
// processor.
bool IsSoftwareRasterizer(std::string_view glRenderer);

}  // namespace wv
