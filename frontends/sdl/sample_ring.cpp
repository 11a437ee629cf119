/*
 * Moves samples by two growing counts, one stored by each side; the modulo makes a count a slot.
 */
#include "frontends/sdl/sample_ring.h"

namespace wv {

size_t SampleRing::Push(const int16_t* from, size_t count) {
  const uint64_t w = written.load(std::memory_order_relaxed);
  const size_t n = std::min(count, Room());
  // With 8 slots and w at 6, four samples land in slots 6, 7, 0 and 1.
  for (size_t i = 0; i < n; ++i) samples[(w + i) % samples.size()] = from[i];
  // Stored after the samples, so a consumer that sees the new count sees them too.
  written.store(w + n, std::memory_order_release);
  return n;
}

size_t SampleRing::Pop(int16_t* to, size_t count) {
  const uint64_t r = read.load(std::memory_order_relaxed);
  const size_t n = std::min<size_t>(count, size_t(written.load(std::memory_order_acquire) - r));
  for (size_t i = 0; i < n; ++i) to[i] = samples[(r + i) % samples.size()];
  read.store(r + n, std::memory_order_release);
  return n;
}

void SampleRing::SkipDropped() {
  const uint64_t to = dropTo.load(std::memory_order_acquire);
  if (to > read.load(std::memory_order_relaxed)) read.store(to, std::memory_order_release);
}

}  // namespace wv
