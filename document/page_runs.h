// The store's fast path for loops over many bytes.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "document/sample.h"
#include "document/sample_store.h"

namespace wv {

// Walks [begin, end) in increasing order, mapping each page once, and hands
// run(bytes, count, offset) every stretch that lies inside one page, so the
// inner loop is a plain loop over bytes. Stops early when a page cannot be
// mapped (the store has already reported it).
template <class Run>
void ForEachPageRun(Sample& sample, int32_t begin, int32_t end, Run&& run) {
  SampleStore& store = sample.store;
  while (begin < end) {
    const int16_t page = PageOf(begin);
    if ((page < 0 || page != store.mappedPage) && MapPage(sample, page) != 0) return;
    const int32_t stop = int32_t(std::min<int64_t>(end, (int64_t(begin >> 16) + 1) << 16));
    run(store.mappedBase + (begin & 0xFFFF), stop - begin, begin);
    begin = stop;
  }
}

// The store's bytes [begin, begin + count) copied out to bytes, and back in:
// how many were copied, fewer when a page could not be mapped.
inline int32_t CopyOutOfStore(Sample& sample, int32_t begin, int32_t count, uint8_t* bytes) {
  int32_t copied = 0;
  ForEachPageRun(sample, begin, begin + count, [&](uint8_t* run, int32_t n, int32_t) {
    std::memcpy(bytes + copied, run, size_t(n));
    copied += n;
  });
  return copied;
}

inline int32_t CopyIntoStore(Sample& sample, int32_t begin, int32_t count, const uint8_t* bytes) {
  int32_t copied = 0;
  ForEachPageRun(sample, begin, begin + count, [&](uint8_t* run, int32_t n, int32_t) {
    std::memcpy(run, bytes + copied, size_t(n));
    copied += n;
  });
  return copied;
}

// One byte through the fast path when its page is mapped, else mapped first
// (-1 is both a page that never exists and "none mapped").
inline uint8_t FastReadByte(Sample& sample, int32_t offset) {
  if (offset >= 0 && PageOf(offset) == sample.store.mappedPage)
    return sample.store.mappedBase[offset & 0xFFFF];
  return ReadByte(sample, offset);
}

inline void FastWriteByte(Sample& sample, int32_t offset, uint8_t value) {
  if (offset >= 0 && PageOf(offset) == sample.store.mappedPage)
    sample.store.mappedBase[offset & 0xFFFF] = value;
  else
    WriteByte(sample, offset, value);
}

}  // namespace wv
