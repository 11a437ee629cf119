#include "document/step_pool.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <algorithm>

namespace wv {

namespace {

// Below this a block comes from the heap: small ones cost no faults worth
// saving, and keeping them out bounds the pool's count of blocks.
constexpr size_t kSmallestPooled = 64 * 1024;
constexpr size_t kMemoryPageBytes = 4096;  // the pool gives out whole pages
// The pool starts on a huge-page boundary and is whole huge pages, so the
// kernel can back all of it with huge pages.
constexpr size_t kHugePageBytes = size_t(2) << 20;

size_t RoundedUp(size_t count, size_t unit) { return (count + unit - 1) / unit * unit; }

}  // namespace

StepPool::~StepPool() {
  if (!mapping) return;
  // The addresses go back to the system, which may hand them out again.
  ASAN_UNPOISON_MEMORY_REGION(base, size);
  munmap(mapping, mappingBytes);
}

// Addresses only: the kernel gives the pool memory as it is first written.
// Where the machine cannot give the addresses, every block is the heap's.
void StepPool::Reserve() {
  reserveTried = true;
  if (bound <= 0) return;
  const size_t wanted = RoundedUp(size_t(bound), kHugePageBytes);
  freeRanges.reserve(wanted / kSmallestPooled + 1);
  void* reserved = mmap(nullptr, wanted + kHugePageBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (reserved == MAP_FAILED) return;
  mapping = static_cast<uint8_t*>(reserved);
  mappingBytes = wanted + kHugePageBytes;
  base = reinterpret_cast<uint8_t*>(RoundedUp(uintptr_t(mapping), kHugePageBytes));
  size = wanted;
  madvise(base, size, MADV_HUGEPAGE);  // a hint: fine if refused
  freeRanges.push_back({0, size});
  // Under the address sanitizer, room not given out may not be touched.
  ASAN_POISON_MEMORY_REGION(base, size);
}

void* StepPool::Allocate(size_t count) {
  if (count >= kSmallestPooled) {
    if (!reserveTried) Reserve();
    const size_t length = RoundedUp(count, kMemoryPageBytes);
    // The lowest room first: it is the memory most likely in use already.
    for (auto range = freeRanges.begin(); range != freeRanges.end(); ++range) {
      if (range->length < length) continue;
      uint8_t* bytes = base + range->offset;
      range->offset += length, range->length -= length;
      if (range->length == 0) freeRanges.erase(range);
      ASAN_UNPOISON_MEMORY_REGION(bytes, count);
      return bytes;
    }
  }
  return ::operator new(count);
}

void StepPool::Free(void* bytes, size_t count) noexcept {
  if (!Holds(bytes)) {
    ::operator delete(bytes);
    return;
  }
  const Range given{size_t(static_cast<uint8_t*>(bytes) - base), RoundedUp(count, kMemoryPageBytes)};
  ASAN_POISON_MEMORY_REGION(bytes, given.length);
  auto next = std::lower_bound(freeRanges.begin(), freeRanges.end(), given.offset,
                               [](const Range& r, size_t offset) { return r.offset < offset; });
  const bool joinsPrevious =
      next != freeRanges.begin() && std::prev(next)->offset + std::prev(next)->length == given.offset;
  const bool joinsNext = next != freeRanges.end() && given.offset + given.length == next->offset;
  if (joinsPrevious && joinsNext) {
    std::prev(next)->length += given.length + next->length;
    freeRanges.erase(next);
  } else if (joinsPrevious) {
    std::prev(next)->length += given.length;
  } else if (joinsNext) {
    next->offset = given.offset, next->length += given.length;
  } else {
    freeRanges.insert(next, given);  // within the room made for it: no allocation
  }
}

}  // namespace wv
