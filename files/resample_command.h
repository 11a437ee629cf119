// Resample to rate (S): the whole sample brought from Speed to a new rate.
#pragma once
#include <cstdint>

namespace wv {

struct Editor;

constexpr int32_t kLowestResampleRate = 1000;

// Prompts for the rate and resamples; ESC, a rate out of range or a result
// that does not fit changes nothing.
void ResampleSample(Editor& ed);
// The whole sample from Speed to rate, marks, view and Pos scaled with it;
// 0, or -1 (nothing changed) when the result would not fit Edit Free.
int16_t ResampleTo(Editor& ed, int32_t rate);

}  // namespace wv
