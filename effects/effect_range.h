// What the effect files share: the range an effect works on and the walk
// that rewrites each byte of it on its own.
#pragma once
#include <algorithm>
#include <cstdint>

#include "document/page_runs.h"
#include "ui/command_codes.h"

namespace wv {

struct Ui;
struct UndoHistory;

// [start, end): the marked area, or the whole sample when none is marked.
struct EffectRange {
  int32_t start, end;
};

// The end is held inside the store, so no effect writes beyond it.
inline EffectRange RangeOfEffect(const Sample& sample) {
  const EffectRange range =
      AreaMarked(sample) ? EffectRange{sample.AreaBegin, sample.AreaEnd} : EffectRange{0, sample.EditLen};
  return {range.start, std::min(range.end, sample.StoreCapacity)};
}

inline int16_t Deviation(uint8_t b) { return int16_t(int16_t(b) - 128); }
inline uint8_t Clip(int16_t v) { return uint8_t(std::clamp<int16_t>(v, 0, 255)); }

// b = f(b) over the range; the inner loop stays plain so it vectorises.
template <class F>
void MapBytes(Sample& sample, EffectRange range, F f) {
  ForEachPageRun(sample, range.start, range.end, [&](uint8_t* bytes, int32_t n, int32_t) {
    for (int32_t i = 0; i < n; ++i) bytes[i] = f(bytes[i]);
  });
}

// One effect, run over the range.
using EffectFunction = void (*)(Sample& sample, Ui& ui, EffectRange range);

// The effect a code names, or null for a code the file does not know.
EffectFunction AmplitudeEffect(CommandCode code);
EffectFunction FilterEffect(CommandCode code);
EffectFunction PositionEffect(CommandCode code);

}  // namespace wv
