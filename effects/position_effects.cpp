// Effects where what becomes of a byte depends on where it lies in the
// range: the fades and the volume ramp, and reversing the range.
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "effects/effect_range.h"
#include "effects/fraction_runs.h"
#include "ui/message_box.h"
#include "ui/ui.h"

namespace wv {

namespace {

constexpr const char* kRampFromPromptText = "Ramp from %: ";
constexpr const char* kRampToPromptText = "Ramp to %: ";
constexpr int32_t kLowestRampPercent = 0;
constexpr int32_t kHighestRampPercent = 400;
constexpr int32_t kWholeVolume = 100;  // percent
// The largest deviation a byte has (−128), so the largest multiple a gain's
// run must keep exact.
constexpr int32_t kLargestDeviation = 128;
constexpr int kGainFractionBits = 16;
constexpr int32_t kReverseChunk = kPageBytes;

// A run's gain as U/65536 with U = lo·65536 rounded down, plus one: just
// above the run's lower end and, as neighbours of order 128 lie at least
// 1/(128·127) apart, still inside the run. Held as whole + part/65536 with
// the part a signed 16-bit number, so that a 16-bit multiply takes it.
struct RunGain {
  int16_t whole, part;
};

constexpr int32_t kHalfGainUnit = 1 << (kGainFractionBits - 1);

// lo·65536 stays below 2^26: a 32-bit division.
RunGain GainInside(Fraction lo) {
  const int32_t gain = int32_t(lo.p << kGainFractionBits) / int32_t(lo.q) + 1;
  const int32_t whole = (gain + kHalfGainUnit) >> kGainFractionBits;
  return {int16_t(whole), int16_t(gain - (whole << kGainFractionBits))};
}

// x·g truncated toward zero. With g strictly inside the run no x·g is whole,
// so the truncation is floor(x·g), one more for a negative x: x·whole plus
// the high half of x·part, all in 16-bit lanes. One loop for each whole
// part: a known factor needs no multiply, and below a gain of 1/2 nothing
// clips.
template <int16_t Whole>
void ScaleByGain(uint8_t* bytes, int32_t n, int16_t part) {
  for (int32_t i = 0; i < n; ++i) {
    const int16_t x = Deviation(bytes[i]);
    const int16_t high = int16_t((int32_t(x) * part) >> kGainFractionBits);
    const int16_t v = int16_t(x * Whole + high + (kSilence - (x >> 15)));
    bytes[i] = Whole == 0 ? uint8_t(v) : Clip(v);
  }
}

using GainScaler = void (*)(uint8_t*, int32_t, int16_t);

template <size_t... Whole>
constexpr std::array<GainScaler, sizeof...(Whole)> GainScalers(std::index_sequence<Whole...>) {
  return {&ScaleByGain<int16_t(Whole)>...};
}

constexpr auto kGainScalers = GainScalers(std::make_index_sequence<kHighestRampPercent / kWholeVolume + 1>());

// Only a gain p/q with p up to 128 changes some byte: one above moves only
// floor(m·g) of 128 or more, which clip either way, so the runs on either
// side of it give the same bytes.
bool ChangesSomeByte(Fraction g) { return g.p <= kLargestDeviation; }

// The gain goes from `from` to `to` percent across the range: byte i of n is
// scaled by from + (to − from)·i/(n − 1) percent, truncated toward zero and
// clipped as Set volume does (a range of one byte takes `from`).
void RampVolume(Sample& sample, EffectRange range, int32_t from, int32_t to) {
  const int32_t n = range.end - range.start;
  if (n <= 0) return;
  const int64_t span = std::max(n - 1, 1);
  FractionRuns runs({from * span, to - from, kWholeVolume * span}, kLargestDeviation);
  for (int32_t i = 0; i < n;) {
    const FractionRun run = runs.Stretch(i, n, ChangesSomeByte);
    const int32_t end = run.end;
    const RunGain g = GainInside(run.lo);
    ForEachPageRun(sample, range.start + i, range.start + end, [g](uint8_t* bytes, int32_t count, int32_t) {
      kGainScalers[g.whole](bytes, count, g.part);
    });
    i = end;
  }
}

void FadeIn(Sample& sample, Ui&, EffectRange range) { RampVolume(sample, range, 0, kWholeVolume); }

void FadeOut(Sample& sample, Ui&, EffectRange range) { RampVolume(sample, range, kWholeVolume, 0); }

bool RampPercentValid(int32_t percent) {
  return percent >= kLowestRampPercent && percent <= kHighestRampPercent;
}

void VolumeRamp(Sample& sample, Ui& ui, EffectRange range) {
  const int32_t from = PromptNumber(ui, kRampFromPromptText);
  if (!RampPercentValid(from)) return;
  const int32_t to = PromptNumber(ui, kRampToPromptText);
  ShowMessage(ui, kPleaseWaitText);
  if (RampPercentValid(to)) RampVolume(sample, range, from, to);
}

// dst[k] = src[n − 1 − k], eight bytes at a time: a word's bytes in the
// other order are those eight bytes reversed.
void ReverseCopy(const uint8_t* src, int32_t n, uint8_t* dst) {
  int32_t k = 0;
  for (; k + 8 <= n; k += 8) {
    uint64_t word;
    std::memcpy(&word, src + n - 8 - k, sizeof word);
    word = __builtin_bswap64(word);
    std::memcpy(dst + k, &word, sizeof word);
  }
  for (; k < n; ++k) dst[k] = src[n - 1 - k];
}

// bytes[count − 1] ... bytes[0] into the store from `at` on.
void WriteReversed(Sample& sample, int32_t at, int32_t count, const uint8_t* bytes) {
  ForEachPageRun(sample, at, at + count, [&](uint8_t* run, int32_t n, int32_t offset) {
    ReverseCopy(bytes + (at + count) - (offset + n), n, run);
  });
}

// The two ends trade places a chunk at a time, through copies: with EMS
// only one page of the store is addressable at once.
void Reverse(Sample& sample, Ui&, EffectRange range) {
  std::vector<uint8_t> front(kReverseChunk), back(kReverseChunk);
  for (int32_t lo = range.start, hi = range.end; hi - lo >= 2;) {
    const int32_t count = std::min(kReverseChunk, (hi - lo) / 2);
    if (CopyOutOfStore(sample, lo, count, front.data()) != count ||
        CopyOutOfStore(sample, hi - count, count, back.data()) != count)
      return;
    WriteReversed(sample, lo, count, back.data());
    WriteReversed(sample, hi - count, count, front.data());
    lo += count, hi -= count;
  }
}

}  // namespace

EffectFunction PositionEffect(CommandCode code) {
  switch (code) {
    case '(':
      return FadeIn;
    case ')':
      return FadeOut;
    case 'V':
      return VolumeRamp;
    case 'W':
      return Reverse;
    default:
      return nullptr;
  }
}

}  // namespace wv
