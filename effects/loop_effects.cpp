#include "effects/loop_effects.h"

#include <vector>

#include "document/undo_history.h"
#include "effects/effect_range.h"
#include "effects/fraction_runs.h"
#include "ui/input.h"
#include "ui/message_box.h"
#include "ui/status_panel.h"
#include "ui/ui.h"

namespace wv {

namespace {

constexpr const char* kCrossfadePromptText = "Crossfade length: ";
constexpr const char* kCrossfadeTooLongText = "Crossfade too long! Press a key...";
constexpr int32_t kCrossfadeChunk = kPageBytes;
// A mixed byte is a + round(d·w), d = b − a. Each round(m·w) with m up to
// 255 jumps where m·w + 1/2 is whole, where 2w = (2k − 1)/m: so the runs
// follow v = 2w through the fractions of order 255, between which every byte
// rounds alike.
constexpr int32_t kLargestDifference = 255;
// A run's weight W = w·2^20 = v·2^19, just above the run's lower end: those
// neighbours lie at least 1/(255·254) apart, more than 2^-19, so it lies
// inside the run. Held as high·65536 + low with the low part a signed 16-bit
// number, so that a 16-bit multiply takes it.
constexpr int kWeightFractionBits = 20;
constexpr int kHalfWordBits = 16;
constexpr int kRoundingShift = kWeightFractionBits - kHalfWordBits;
constexpr int16_t kRoundingHalf = 1 << (kRoundingShift - 1);

struct RunWeight {
  int16_t high, low;
};

// lo·2^19 stays below 2^29: a 32-bit division.
RunWeight WeightInside(Fraction lo) {
  const int32_t weight = int32_t(lo.p << (kWeightFractionBits - 1)) / int32_t(lo.q) + 1;
  const int32_t high = (weight + (1 << (kHalfWordBits - 1))) >> kHalfWordBits;
  return {int16_t(high), int16_t(weight - (high << kHalfWordBits))};
}

// a + round(d·w). No byte of a run lies half-way, so every rounding agrees
// with floor(d·w + 1/2), for either sign of d: floor(d·W / 65536) is
// d·high plus the high half of d·low, and the half is added before the last
// 16th is dropped. All in 16-bit lanes.
void MixRun(uint8_t* target, const uint8_t* source, int32_t n, RunWeight w) {
  for (int32_t k = 0; k < n; ++k) {
    const int16_t d = int16_t(source[k] - target[k]);
    const int16_t scaled = int16_t(d * w.high + int16_t((int32_t(d) * w.low) >> kHalfWordBits));
    target[k] = uint8_t(target[k] + ((scaled + kRoundingHalf) >> kRoundingShift));
  }
}

// The byte whose weight is a run's lower end may lie half-way: its mix
// ((L − i)·a + (i + 1)·b) / (L + 1) is rounded as it stands, halves up.
uint8_t ExactMix(uint8_t a, uint8_t b, int64_t i, int64_t length) {
  return uint8_t((2 * ((length - i) * a + (i + 1) * b) + length + 1) / (2 * (length + 1)));
}

// A fraction v = p/q with an even numerator is no place where some m·w + 1/2
// is whole ((2k − 1)/m = p/q would make p·m odd): the runs on either side of
// it round alike.
bool HalfWayForSome(Fraction v) { return v.p % 2 != 0; }

// Byte AreaEnd − L + i becomes the rounded mix (1 − w)·itself + w·(byte
// AreaBegin − L + i), w = (i + 1)/(L + 1).
void CrossfadeInto(Sample& sample, int32_t areaBegin, int32_t areaEnd, int32_t length) {
  const int32_t target = areaEnd - length, source = areaBegin - length;
  // v = 2w = (2i + 2)/(L + 1).
  FractionRuns runs({2, 2, int64_t(length) + 1}, kLargestDifference);
  std::vector<uint8_t> from(size_t(std::min(length, kCrossfadeChunk)));
  for (int32_t done = 0; done < length;) {
    const int32_t count = std::min(kCrossfadeChunk, length - done);
    // What is mixed in lies on other pages, which EMS never shows together
    // with the target's: a copy of it first.
    if (CopyOutOfStore(sample, source + done, count, from.data()) != count) return;
    ForEachPageRun(sample, target + done, target + done + count, [&](uint8_t* bytes, int32_t n, int32_t at) {
      const int32_t first = at - target;
      for (int32_t i = first; i < first + n;) {
        const FractionRun stretch = runs.Stretch(i, first + n, HalfWayForSome);
        // Its first byte may lie half-way, and is mixed on its own.
        const int32_t alone =
            i == stretch.begin && (2 * int64_t(i) + 2) * stretch.lo.q == stretch.lo.p * (int64_t(length) + 1);
        uint8_t* into = bytes + (i - first);
        const uint8_t* mixed = from.data() + (i - done);
        if (alone) *into = ExactMix(*into, *mixed, i, length);
        MixRun(into + alone, mixed + alone, stretch.end - i - alone, WeightInside(stretch.lo));
        i = stretch.end;
      }
    });
    done += count;
  }
}

// A rising zero crossing is an offset i with s[i − 1] < 128 ≤ s[i].
bool Rising(uint8_t before, uint8_t at) { return before < kSilence && at >= kSilence; }

int32_t PageStart(int32_t offset) { return offset & ~(kPageBytes - 1); }

// The first rising crossing in [from, end), or -1; from ≥ 1. A page at a
// time, so that the search stops where it finds one.
int32_t FirstRisingCrossing(Sample& sample, int32_t from, int32_t end) {
  int32_t found = -1;
  int16_t before = -1;  // the byte before the next one, once read
  for (int32_t begin = from - 1; begin < end && found < 0;) {
    const int32_t stop = std::min(end, PageStart(begin) + kPageBytes);
    ForEachPageRun(sample, begin, stop, [&](uint8_t* bytes, int32_t n, int32_t at) {
      for (int32_t k = 0; k < n && found < 0; ++k) {
        if (before >= 0 && Rising(uint8_t(before), bytes[k])) found = at + k;
        before = bytes[k];
      }
    });
    begin = stop;
  }
  return found;
}

// The last rising crossing in [lowest, below), or -1; lowest ≥ 1.
int32_t LastRisingCrossing(Sample& sample, int32_t lowest, int32_t below) {
  int32_t found = -1;
  int16_t after = -1;  // the byte after the next one down, once read
  for (int32_t end = below; end > lowest - 1 && found < 0;) {
    const int32_t begin = std::max(lowest - 1, PageStart(end - 1));
    ForEachPageRun(sample, begin, end, [&](uint8_t* bytes, int32_t n, int32_t at) {
      for (int32_t k = n - 1; k >= 0 && found < 0; --k) {
        if (after >= 0 && Rising(bytes[k], uint8_t(after))) found = at + k + 1;
        after = bytes[k];
      }
    });
    end = begin;
  }
  return found;
}

// The rising crossing nearest to offset, the earlier of two as near; -1
// when the sample has none.
int32_t NearestRisingCrossing(Sample& sample, int32_t offset) {
  const int32_t last = sample.EditLen - 1;  // the crossings lie in [1, Edit Len − 1]
  if (last < 1) return -1;
  // Outside that span every crossing is as much nearer to its end.
  const int32_t at = std::clamp(offset, int32_t(1), last);
  const int32_t ahead = FirstRisingCrossing(sample, at, last + 1);
  const int32_t reach = ahead < 0 ? 1 : std::max(int32_t(1), at - (ahead - at));
  const int32_t behind = LastRisingCrossing(sample, reach, at);
  return behind >= 0 ? behind : ahead;
}

}  // namespace

void CrossfadeLoop(Sample& sample, UndoHistory& undo, Ui& ui) {
  if (AreaMarked(sample)) {
    const EffectRange area = RangeOfEffect(sample);
    const int32_t length = PromptNumber(ui, kCrossfadePromptText);
    // ESC and lengths below 1 are refused without a word.
    if (length > 0 && length > std::min(area.start, area.end - area.start)) {
      ShowMessage(ui, kCrossfadeTooLongText);
      WaitEvent(ui);
    } else if (length > 0) {
      SampleChange change(undo);
      if (change.Overwrite(area.end - length, length)) {
        ShowMessage(ui, kPleaseWaitText);
        CrossfadeInto(sample, area.start, area.end, length);
        change.Finish();
      }
    }
  }
  RefreshScreen(ui, kRefreshWaveform);
}

void SnapToZeroCrossings(Sample& sample, Ui& ui) {
  const auto snap = [&sample](int32_t& offset) {
    const int32_t crossing = NearestRisingCrossing(sample, offset);
    if (crossing >= 0) offset = crossing;
  };
  if (AreaMarked(sample)) {
    snap(sample.AreaBegin);
    snap(sample.AreaEnd);
  } else {
    snap(ui.view.Pos);
  }
  RefreshScreen(ui, kRefreshWaveform);
}

}  // namespace wv
