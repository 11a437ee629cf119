// How the marked area loops: over and over from its start, or forward and
// back again.
#pragma once
#include <cstdint>

namespace wv {

enum class LoopType : uint8_t { Forward, PingPong };

}  // namespace wv
