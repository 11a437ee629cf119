#include "machine/expanded_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace wv {

namespace {
constexpr uint32_t kFrameBytes = ExpandedMemory::kPhysicalPages * ExpandedMemory::kLogicalPageBytes;
constexpr size_t kMaxHandles = 255;
// Inaccessible pages either side of the window, so a stray access just
// outside it faults instead of reading or writing other memory.
constexpr size_t kGuardBytes = 4096;
// The pool starts on a huge-page boundary, so the kernel can back it with
// huge pages: filling a fresh pool then takes few faults.
constexpr size_t kHugePageBytes = size_t(2) << 20;
}  // namespace

ExpandedMemory::ExpandedMemory(uint32_t poolKilobytes, EmsFrame frameKind) : frameKind(frameKind) {
  handles.resize(1);  // handle 0 belongs to the operating system
  handles[0].used = true;
  void* frame = mmap(nullptr, kFrameBytes + 2 * kGuardBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (frame == MAP_FAILED) return;
  window = static_cast<uint8_t*>(frame) + kGuardBytes;
  if (mprotect(window, kFrameBytes, PROT_READ | PROT_WRITE) != 0) return;
  const uint32_t pages = poolKilobytes / 16;
  if (pages > 0) {
    // Addresses only: the kernel gives a page its memory when it is first
    // written, so even a pool of terabytes costs nothing until it is used.
    poolMappingBytes = size_t(pages) * kLogicalPageBytes + kHugePageBytes;
    void* mapping = mmap(nullptr, poolMappingBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED) return;
    poolMapping = static_cast<uint8_t*>(mapping);
    const uintptr_t aligned = (uintptr_t(poolMapping) + kHugePageBytes - 1) & ~uintptr_t(kHugePageBytes - 1);
    pool = reinterpret_cast<uint8_t*>(aligned);
    madvise(pool, size_t(pages) * kLogicalPageBytes, MADV_HUGEPAGE);  // a hint: fine if refused
  }
  poolPages = pages;
  reserved = true;
}

ExpandedMemory::~ExpandedMemory() {
  if (window) munmap(window - kGuardBytes, kFrameBytes + 2 * kGuardBytes);
  if (poolMapping) munmap(poolMapping, poolMappingBytes);
}

EmsResult ExpandedMemory::GetPageFrame() { return {0, kFrameSegment, 0}; }

uint16_t ExpandedMemory::FreePages() const {
  // BX holds 16 bits: a pool of more pages says as many as it can.
  return uint16_t(std::min<uint32_t>(poolPages - usedPages, std::numeric_limits<uint16_t>::max()));
}

EmsResult ExpandedMemory::AllocatePages(uint16_t count) {
  if (count > FreePages()) return {kNotEnoughPages, 0, 0};
  size_t h = 1;
  while (h < handles.size() && handles[h].used) ++h;
  if (h >= kMaxHandles) return {kNoFreeHandles, 0, 0};
  if (h == handles.size()) handles.emplace_back();
  Handle& handle = handles[h];
  handle.used = true;
  handle.pages.clear();
  for (uint32_t p = lowestFreePage; handle.pages.size() < count; ++p) {
    if (p == pageUsed.size()) pageUsed.push_back(false);
    if (!pageUsed[p]) pageUsed[p] = true, handle.pages.push_back(p);
  }
  if (count > 0) lowestFreePage = handle.pages.back() + 1;
  usedPages += count;
  return {0, 0, uint16_t(h)};
}

EmsResult ExpandedMemory::DeallocatePages(uint16_t h) {
  if (!HandleInUse(h)) return {kInvalidHandle, 0, 0};
  usedPages -= uint32_t(handles[h].pages.size());
  for (uint32_t p : handles[h].pages) {
    pageUsed[p] = false;
    lowestFreePage = std::min(lowestFreePage, p);
    // Bytes of a freed page are nobody's: not written back, not shown.
    for (uint8_t i = 0; i < kPhysicalPages; ++i) {
      if (held[i] == int32_t(p)) held[i] = kNone;
      if (mapped[i] == int32_t(p)) mapped[i] = kNone;
    }
  }
  handles[h] = Handle{};
  return {};
}

uint8_t* ExpandedMemory::FrameAddress() {
  if (frameKind == EmsFrame::kStrict) return window;
  if (MappingIsConsecutive()) {
    WriteBackWindow();
    return PoolPage(mapped[0]);
  }
  for (uint8_t i = 0; i < kPhysicalPages; ++i) CopyIntoWindow(i);
  return window;
}

bool ExpandedMemory::MappingIsConsecutive() const {
  if (mapped[0] == kNone) return false;
  for (uint8_t i = 1; i < kPhysicalPages; ++i)
    if (mapped[i] != mapped[0] + i) return false;
  return true;
}

// A logical page mapped into two physical pages at once becomes two copies
// here rather than one page seen twice; the store never does that.
void ExpandedMemory::CopyIntoWindow(uint8_t physical) {
  if (held[physical] == mapped[physical]) return;
  uint8_t* slot = window + size_t(physical) * kLogicalPageBytes;
  if (held[physical] != kNone) std::memcpy(PoolPage(held[physical]), slot, kLogicalPageBytes);
  if (mapped[physical] != kNone) std::memcpy(slot, PoolPage(mapped[physical]), kLogicalPageBytes);
  held[physical] = mapped[physical];
}

void ExpandedMemory::WriteBackWindow() {
  for (uint8_t i = 0; i < kPhysicalPages; ++i) {
    if (held[i] != kNone)
      std::memcpy(PoolPage(held[i]), window + size_t(i) * kLogicalPageBytes, kLogicalPageBytes);
    held[i] = kNone;
  }
}

}  // namespace wv
