// What part of the sample the waveform shows, and where the pointer is.
#pragma once
#include <cstdint>

namespace wv {

struct View {
  int32_t ViewBegin = 0;
  int32_t ViewEnd = 0;
  int32_t Zoom = 0;
  int32_t Pos = 0;
  bool EnvelopeView = true;  // false: the line display
};

}  // namespace wv
