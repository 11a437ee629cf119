// Effects that combine a byte with its neighbours or change the length.
#include <vector>

#include "document/sample_store.h"
#include "effects/effect_range.h"
#include "ui/message_box.h"
#include "ui/ui.h"

namespace wv {

namespace {

constexpr const char* kUnOversamplingText = "UnOversampling";
constexpr int32_t kPackChunk = 65536;  // bytes kept per staged chunk: one page

int32_t PageEnd(int32_t offset) { return ((offset >> 16) + 1) << 16; }

// b[p] = tap(b[p], b[p + 1], b[p + 2]) upward over the range, so each step
// reads bytes no step has written yet. The two bytes past each page's stretch
// are read before the stretch is mapped for writing: with EMS the next page
// and this one are never addressable together. Past the range's end they are
// read as the store holds them, and never written.
template <class Tap>
void ThreeTapFilter(Sample& sample, Ui&, EffectRange range, Tap tap) {
  for (int32_t begin = range.start; begin < range.end;) {
    const int32_t stop = std::min(range.end, PageEnd(begin));
    const uint8_t ahead0 = FastReadByte(sample, stop), ahead1 = FastReadByte(sample, stop + 1);
    ForEachPageRun(sample, begin, stop, [&](uint8_t* bytes, int32_t n, int32_t) {
      for (int32_t i = 0; i + 2 < n; ++i) bytes[i] = tap(bytes[i], bytes[i + 1], bytes[i + 2]);
      if (n >= 2) bytes[n - 2] = tap(bytes[n - 2], bytes[n - 1], ahead0);
      bytes[n - 1] = tap(bytes[n - 1], ahead0, ahead1);
    });
    begin = stop;
  }
}

int16_t SecondDifference(uint8_t a, uint8_t b, uint8_t c) {
  return std::clamp<int16_t>(int16_t(Deviation(a) - 2 * Deviation(b) + Deviation(c)), -127, 127);
}

// Moves the bytes at begin, begin + 2, ... to begin, begin + 1, ... and
// returns how many were kept. Staged a page at a time, so that a source and a
// destination on different EMS pages cost a few mappings per page, not two
// per byte.
int32_t PackEverySecondByte(Sample& sample, int32_t begin, int32_t end) {
  std::vector<uint8_t> staging(2 * kPackChunk);
  int32_t src = begin, dst = begin;
  while (src < end) {
    const int32_t take = std::min(2 * kPackChunk, end - src);
    if (CopyOutOfStore(sample, src, take, staging.data()) != take) break;
    const int32_t keep = (take + 1) / 2;
    for (int32_t i = 0; i < keep; ++i) staging[i] = staging[2 * i];
    CopyIntoStore(sample, dst, keep, staging.data());
    src += take;
    dst += keep;
  }
  return dst - begin;
}

void DoubleSpeed(Sample& sample, Ui& ui, EffectRange range) {
  if (range.start <= 0 && range.end >= sample.EditLen) {
    PackEverySecondByte(sample, range.start, range.end);
    sample.EditLen /= 2;
    for (int32_t* mark : {&ui.view.ViewEnd, &sample.AreaEnd, &sample.AreaBegin})
      *mark = std::min(*mark, sample.EditLen);
    return;
  }
  // An area inside the sample: pack it into its first half and close the gap,
  // so the bytes after the area are kept.
  const int32_t end = std::min(range.end, sample.EditLen);
  if (end <= range.start) return;
  const int32_t packedEnd = range.start + PackEverySecondByte(sample, range.start, end);
  DeleteBytes(sample, packedEnd, end);
  ui.view.ViewEnd = std::min(ui.view.ViewEnd, sample.EditLen);
  sample.AreaEnd = packedEnd;
}

// The first zero byte in [p, end), or end.
int32_t NextZero(Sample& sample, int32_t p, int32_t end) {
  while (p < end) {
    const int32_t stop = std::min(end, PageEnd(p));
    int32_t found = stop;
    ForEachPageRun(sample, p, stop, [&](uint8_t* bytes, int32_t n, int32_t offset) {
      if (const void* zero = std::memchr(bytes, 0, size_t(n)))
        found = offset + int32_t(static_cast<const uint8_t*>(zero) - bytes);
    });
    if (found < stop) return found;
    p = stop;
  }
  return end;
}

// Clears the spikes that follow runs of zero bytes.
void UnOversample(Sample& sample, Ui& ui, EffectRange range) {
  ShowMessage(ui, kUnOversamplingText);
  const int32_t end = range.end;
  int32_t p = range.start;
  while (p < end) {
    p = NextZero(sample, p, end);
    if (p == end) break;
    while (p < end && FastReadByte(sample, p) == 0) ++p;
    const int32_t q = p;
    const uint8_t first = FastReadByte(sample, q), second = FastReadByte(sample, q + 1);
    if (second > 200) {
      // Scanning resumes one past the zero byte that stops the clearing.
      const int32_t zero = NextZero(sample, q, end);
      FillBytes(sample, q, zero, 0);
      p = zero + 1;
    } else {
      if (second == 0 && first > 32 && q < end) FastWriteByte(sample, q, 0);
      p = q + 1;
    }
  }
}

void LowPass(Sample& sample, Ui& ui, EffectRange range) {
  ThreeTapFilter(sample, ui, range,
                 [](uint8_t a, uint8_t b, uint8_t c) { return uint8_t((uint16_t(a) + b + c) / 3); });
}

void HighPass(Sample& sample, Ui& ui, EffectRange range) {
  ThreeTapFilter(sample, ui, range,
                 [](uint8_t a, uint8_t b, uint8_t c) { return uint8_t(SecondDifference(a, b, c) + 128); });
}

void EnhanceHigh(Sample& sample, Ui& ui, EffectRange range) {
  ThreeTapFilter(sample, ui, range, [](uint8_t a, uint8_t b, uint8_t c) {
    return Clip(int16_t(Deviation(a) + SecondDifference(a, b, c) + 128));
  });
}

}  // namespace

EffectFunction FilterEffect(CommandCode code) {
  switch (code) {
    case 'C':
      return LowPass;
    case 'H':
      return HighPass;
    case 'R':
      return EnhanceHigh;
    case 'G':
      return DoubleSpeed;
    case 'O':
      return UnOversample;
    default:
      return nullptr;
  }
}

}  // namespace wv
