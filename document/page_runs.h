// The store's fast path for loops over many bytes. Templates over the
// editor, so this header needs the store's own types alone; every caller has
// the whole editor at hand.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "document/sample_store.h"

namespace wv {

// Walks [begin, end) in increasing order, mapping each page once, and hands
// run(bytes, count, offset) every stretch that lies inside one page, so the
// inner loop is a plain loop over bytes. Stops early when a page cannot be
// mapped (the store has already reported it).
template <class EditorState, class Run>
void ForEachPageRun(EditorState& ed, int32_t begin, int32_t end, Run&& run) {
  SampleStore& store = ed.sample.store;
  while (begin < end) {
    const int16_t page = PageOf(begin);
    if ((page < 0 || page != store.mappedPage) && MapPage(ed, page) != 0) return;
    const int32_t stop = int32_t(std::min<int64_t>(end, (int64_t(begin >> 16) + 1) << 16));
    run(store.mappedBase + (begin & 0xFFFF), stop - begin, begin);
    begin = stop;
  }
}

// The store's bytes [begin, begin + count) copied out to bytes, and back in:
// how many were copied, fewer when a page could not be mapped.
template <class EditorState>
int32_t CopyOutOfStore(EditorState& ed, int32_t begin, int32_t count, uint8_t* bytes) {
  int32_t copied = 0;
  ForEachPageRun(ed, begin, begin + count, [&](uint8_t* run, int32_t n, int32_t) {
    std::memcpy(bytes + copied, run, size_t(n));
    copied += n;
  });
  return copied;
}

template <class EditorState>
int32_t CopyIntoStore(EditorState& ed, int32_t begin, int32_t count, const uint8_t* bytes) {
  int32_t copied = 0;
  ForEachPageRun(ed, begin, begin + count, [&](uint8_t* run, int32_t n, int32_t) {
    std::memcpy(run, bytes + copied, size_t(n));
    copied += n;
  });
  return copied;
}

// One byte through the fast path when its page is mapped, else mapped first
// (-1 is both a page that never exists and "none mapped").
template <class EditorState>
uint8_t FastReadByte(EditorState& ed, int32_t offset) {
  if (offset >= 0 && PageOf(offset) == ed.sample.store.mappedPage) return ed.sample.store.mappedBase[offset & 0xFFFF];
  return ReadByte(ed, offset);
}

template <class EditorState>
void FastWriteByte(EditorState& ed, int32_t offset, uint8_t value) {
  if (offset >= 0 && PageOf(offset) == ed.sample.store.mappedPage)
    ed.sample.store.mappedBase[offset & 0xFFFF] = value;
  else
    WriteByte(ed, offset, value);
}

}  // namespace wv
