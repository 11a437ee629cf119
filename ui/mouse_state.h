// The mouse as the editor last read it from the driver, where a drag that
// marks an area began, and whether the left button draws instead (p).
#pragma once
#include <cstdint>

namespace wv {

struct MouseState {
  bool present = false;
  int16_t x = 0, y = 0, buttons = 0;
  int16_t previousX = 0, previousY = 0, previousButtons = 0;
  int32_t DragAnchor = 0;
  bool DrawMode = false;
};

}  // namespace wv
