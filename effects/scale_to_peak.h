// The second pass of Maximum volume: each byte's deviation scaled so that
// the peak reaches full scale, b = clip(x * 128 / peak + 128).
#pragma once
#include <cstdint>

namespace wv {

constexpr int16_t kFullScale = 128;

// peak 1 to 128 (the largest deviation there can be).
void ScaleToPeak(uint8_t* bytes, int32_t count, int16_t peak);

}  // namespace wv
