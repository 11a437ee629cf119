// Resample to rate (S): the whole sample brought from Speed to a new rate.
#pragma once
#include <cstdint>

namespace wv {

struct Editor;

constexpr int32_t kLowestResampleRate = 1000;

void ResampleSample(Editor& ed);

}  // namespace wv
