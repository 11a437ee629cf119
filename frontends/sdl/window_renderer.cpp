#include "frontends/sdl/window_renderer.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <array>
#include <cstring>

namespace wv {

namespace {

// How the software rasterizers of Mesa, Windows and macOS name themselves.
constexpr std::array<std::string_view, 5> kSoftwareRasterizerNames = {
    "llvmpipe", "softpipe", "Software Rasterizer", "GDI Generic", "Software Renderer"};

// The renderer string of the OpenGL context `renderer` draws with; "" when
// it draws without OpenGL.
std::string_view GlRendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return "";
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace

bool IsSoftwareRasterizer(std::string_view glRenderer) {
  for (const std::string_view name : kSoftwareRasterizerNames)
    if (glRenderer.find(name) != std::string_view::npos) return true;
  return false;
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer || SDL_GetHint(SDL_HINT_RENDER_DRIVER) || !IsSoftwareRasterizer(GlRendererName(renderer)))
    return renderer;
  SDL_DestroyRenderer(renderer);
  // Without this SDL would show the software renderer's picture through
  // OpenGL again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  return renderer ? renderer : SDL_CreateRenderer(window, -1, 0);
}

}  // namespace wv
