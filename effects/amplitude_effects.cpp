// Effects that rewrite each byte from its own amplitude.
#include <array>
#include <utility>

#include "effects/effect_range.h"
#include "effects/scale_to_peak.h"
#include "ui/message_box.h"
#include "ui/ui.h"

namespace wv {

namespace {

constexpr const char* kVolumePromptText = "Change volume percent (1-900): ";
constexpr int32_t kLowestPercent = 1;
constexpr int32_t kHighestPercent = 900;

// One loop for each peak: a division by a constant becomes a multiply and
// the loop vectorises, where a lookup table would be a byte gather.
template <int16_t Peak>
void ScaleToConstantPeak(uint8_t* bytes, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    bytes[i] = Clip(int16_t(int16_t(Deviation(bytes[i]) * kFullScale) / Peak + kFullScale));
}

using PeakScaler = void (*)(uint8_t*, int32_t);

template <size_t... Index>
constexpr std::array<PeakScaler, sizeof...(Index)> PeakScalers(std::index_sequence<Index...>) {
  return {&ScaleToConstantPeak<int16_t(Index + 1)>...};
}

constexpr auto kPeakScalers = PeakScalers(std::make_index_sequence<size_t(kFullScale)>());

struct Extremes {
  uint8_t lo = 255, hi = 0;
};

Extremes ByteExtremes(Sample& sample, EffectRange range) {
  Extremes e;
  ForEachPageRun(sample, range.start, range.end, [&](uint8_t* bytes, int32_t n, int32_t) {
    uint8_t lo = e.lo, hi = e.hi;
    for (int32_t i = 0; i < n; ++i) {
      lo = std::min(lo, bytes[i]);
      hi = std::max(hi, bytes[i]);
    }
    e = {lo, hi};
  });
  return e;
}

void MaximumVolume(Sample& sample, Ui&, EffectRange range) {
  if (range.end <= range.start) return;
  const Extremes e = ByteExtremes(sample, range);
  const int16_t lowest = std::min<int16_t>(Deviation(e.lo), 0),
                highest = std::max<int16_t>(Deviation(e.hi), 0);
  const int16_t peak = -lowest > highest ? int16_t(-lowest) : highest;
  // Silence has no peak to scale to; it stays as it is.
  if (peak == 0) return;
  ForEachPageRun(sample, range.start, range.end,
                 [peak](uint8_t* bytes, int32_t n, int32_t) { ScaleToPeak(bytes, n, peak); });
}

void SetVolume(Sample& sample, Ui& ui, EffectRange range) {
  const int32_t percent = PromptNumber(ui, kVolumePromptText);
  ShowMessage(ui, kPleaseWaitText);
  if (percent < kLowestPercent || percent > kHighestPercent) return;
  // x * R / 100 = x * (R / 100) + x * (R % 100) / 100 exactly, as both parts
  // share the sign of x; every term then fits 16 bits and the loop vectorises.
  const int16_t whole = int16_t(percent / 100), part = int16_t(percent % 100);
  MapBytes(sample, range, [whole, part](uint8_t b) {
    const int16_t x = Deviation(b);
    return Clip(int16_t(x * whole + int16_t(x * part) / 100 + 128));
  });
}

void CenterSample(Sample& sample, Ui&, EffectRange range) {
  if (range.end <= range.start) return;
  const Extremes e = ByteExtremes(sample, range);
  const int16_t shift = int16_t(128 - (int16_t(e.lo) + int16_t(e.hi)) / 2);
  MapBytes(sample, range, [shift](uint8_t b) { return Clip(int16_t(b + shift)); });
}

// To 1-bit ... To 4-bit keep the top 1 to 4 bits.
template <int Bits>
void KeepTopBits(Sample& sample, Ui&, EffectRange range) {
  constexpr uint8_t mask = uint8_t(0xFF << (8 - Bits));
  MapBytes(sample, range, [](uint8_t b) { return uint8_t(b & mask); });
}

void AmigaToPc(Sample& sample, Ui&, EffectRange range) {
  MapBytes(sample, range, [](uint8_t b) { return uint8_t(b + 128); });
}

// Rectified and halved: the negative half counts from 256 down.
void OneBitConvert(Sample& sample, Ui&, EffectRange range) {
  MapBytes(sample, range, [](uint8_t b) {
    const int16_t m = b >= 128 ? int16_t(b - 128) : int16_t(256 - b);
    return uint8_t(std::max<int16_t>(int16_t(m / 2 - 8), 0));
  });
}

// x becomes 256 − x about 128; 0 would become 256, so it stays at the top.
void Invert(Sample& sample, Ui&, EffectRange range) {
  MapBytes(sample, range, [](uint8_t b) { return b == 0 ? uint8_t(255) : uint8_t(256 - b); });
}

void ThreeQuartersVolume(Sample& sample, Ui&, EffectRange range) {
  MapBytes(sample, range, [](uint8_t b) { return uint8_t(Deviation(b) * 3 / 4 + 128); });
}

void FourThirdsVolume(Sample& sample, Ui&, EffectRange range) {
  MapBytes(sample, range, [](uint8_t b) { return Clip(int16_t(Deviation(b) * 4 / 3 + 128)); });
}

}  // namespace

void ScaleToPeak(uint8_t* bytes, int32_t count, int16_t peak) {
  kPeakScalers[size_t(peak - 1)](bytes, count);
}

EffectFunction AmplitudeEffect(CommandCode code) {
  switch (code) {
    case '!':
      return KeepTopBits<1>;
    case '"':
      return KeepTopBits<2>;
    case '#':
      return KeepTopBits<3>;
    case '$':
      return KeepTopBits<4>;
    case 'A':
      return AmigaToPc;
    case 'F':
      return MaximumVolume;
    case 'J':
      return SetVolume;
    case 'I':
      return CenterSample;
    case 'B':
      return OneBitConvert;
    case 'D':
      return ThreeQuartersVolume;
    case 'E':
      return FourThirdsVolume;
    case 'N':
      return Invert;
    default:
      return nullptr;
  }
}

}  // namespace wv
