// Stand-in for the compiler's graphics library: set mode, set colour, clear,
// move to, line to and filled rectangle, drawing whole colours into the planes.
#pragma once
#include <cstdint>

#include "machine/video_adapter.h"

namespace wv {

class GraphicsLibrary {
 public:
  explicit GraphicsLibrary(VideoAdapter& video) : video(video) {}

  void SetVideoMode(int16_t mode) { video.SetMode(mode); }
  void SetColor(uint8_t colour) { current = colour & 15; }
  void ClearScreen() { video.SetMode(video.Mode()); }
  void MoveTo(int x, int y) { penX = x, penY = y; }
  void LineTo(int x, int y);
  // Both corners inclusive, in any order.
  void FilledRectangle(int x1, int y1, int x2, int y2);

 private:
  void Plot(int x, int y);

  VideoAdapter& video;
  uint8_t current = 15;
  int penX = 0, penY = 0;
};

}  // namespace wv
