#include "document/step_pool.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <algorithm>

#include "document/sample_store.h"

namespace wv {

namespace {

// Below this a block comes from the heap: small ones cost no faults worth
// saving, and keeping them out bounds the pool's count of blocks.
constexpr size_t kSmallestPooled = 64 * 1024;
constexpr size_t kMemoryPageBytes = 4096;  // the pool gives out whole pages
// A block begins one cache line into its first page. The store's pages begin
// on page boundaries, and a copy between two addresses at the same offset in
// their pages runs at a fraction of its speed: the processor takes each load
// for one that may read what a store 4 KB before it wrote.
constexpr size_t kBlockSkew = 64;
// The pool starts on a huge-page boundary and is whole huge pages, so the
// kernel can back it with huge pages.
constexpr size_t kHugePageBytes = size_t(2) << 20;

size_t RoundedUp(size_t count, size_t unit) { return (count + unit - 1) / unit * unit; }

// A step of the whole largest store.
constexpr size_t kLargestStepBytes = size_t(kMaxPages) * size_t(kPageBytes);

// The room blocks of count bytes in all take at most: each takes the skew
// and up to a page more than it holds.
size_t RoomFor(size_t count) { return count + count / kSmallestPooled * (kBlockSkew + kMemoryPageBytes); }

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
  // A new step (or an undo's copy) is made while the history still holds up
  // to its bound, and is fitted to the bound once it is in: room for one
  // more step of the largest store.
  const size_t wanted = RoundedUp(RoomFor(size_t(bound) + kLargestStepBytes), kHugePageBytes);
  freeRanges.reserve(wanted / kSmallestPooled + 1);
  void* reserved = mmap(nullptr, wanted + kHugePageBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (reserved == MAP_FAILED) return;
  mapping = static_cast<uint8_t*>(reserved);
  mappingBytes = wanted + kHugePageBytes;
  base = reinterpret_cast<uint8_t*>(RoundedUp(uintptr_t(mapping), kHugePageBytes));
  size = wanted;
  // Huge pages where the first steps land, room for one of the largest
  // store; the rest of the pool has small pages, as the heap would give: a
  // huge page the system has not had in use lately can cost more to bring
  // in than its small pages (a virtual machine hands free memory back to
  // its host in huge-page blocks). A hint: fine if refused.
  madvise(base, std::min(size, RoundedUp(RoomFor(kLargestStepBytes), kHugePageBytes)), MADV_HUGEPAGE);
  freeRanges.push_back({0, size});
  // Under the address sanitizer, room not given out may not be touched.
  ASAN_POISON_MEMORY_REGION(base, size);
}

void* StepPool::Allocate(size_t count) {
  if (count >= kSmallestPooled) {
    if (!reserveTried) Reserve();
    const size_t length = RoundedUp(kBlockSkew + count, kMemoryPageBytes);
    // The lowest room first: it is the memory most likely in use already.
    for (auto range = freeRanges.begin(); range != freeRanges.end(); ++range) {
      if (range->length < length) continue;
      uint8_t* bytes = base + range->offset + kBlockSkew;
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
  const Range given{size_t(static_cast<uint8_t*>(bytes) - kBlockSkew - base),
                    RoundedUp(kBlockSkew + count, kMemoryPageBytes)};
  ASAN_POISON_MEMORY_REGION(base + given.offset, given.length);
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
