/*
 * Emulates paged memory with one anonymous memory file as the pool and a fixed 64 KB window into
 * it. AllocatePages gives a handle a list of pool pages, MapPage lays one of them over a quarter
 * of the window, and DeallocatePages returns them to the pool. pageUsed and the handles' page
 * lists must agree: a page marked used belongs to exactly one handle. Failures that the caller can
 * cause come back as a status, while failures of the host system abort.
 */
#include "platform/expanded_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace wv {

namespace {
constexpr uint32_t kFrameBytes = 4 * ExpandedMemory::kLogicalPageBytes;
constexpr uint8_t kInvalidHandle = 0x83;
constexpr uint8_t kNotEnoughPages = 0x87;
constexpr uint8_t kLogicalPageOutOfRange = 0x8A;
constexpr uint8_t kPhysicalPageInvalid = 0x8B;
constexpr uint8_t kNoFreeHandles = 0x85;
constexpr size_t kMaxHandles = 255;
// Inaccessible pages either side of the frame, so a stray access just
// outside the window faults instead of reading or writing other memory.
constexpr size_t kGuardBytes = 4096;
}  // namespace

// Whole 16 KB pages only: 100 KB gives 6 pages.
ExpandedMemory::ExpandedMemory(uint32_t poolKilobytes) : poolPages(poolKilobytes / 16) {
  pageUsed.assign(poolPages, false);
  handles.resize(1);  // handle 0 belongs to the operating system
  handles[0].used = true;
  void* reserved =
      mmap(nullptr, kFrameBytes + 2 * kGuardBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (reserved == MAP_FAILED) std::abort();
  frame = static_cast<uint8_t*>(reserved) + kGuardBytes;
  if (mprotect(frame, kFrameBytes, PROT_READ | PROT_WRITE) != 0) std::abort();
  // poolFd then stays -1, and MapPage never gets to use it, because no handle can own a page.
  if (poolPages == 0) return;
  poolFd = memfd_create("ems-pool", 0);
  if (poolFd < 0 || ftruncate(poolFd, off_t(poolPages) * kLogicalPageBytes) != 0) {
    std::perror("expanded memory pool");
    std::abort();
  }
}

ExpandedMemory::~ExpandedMemory() {
  munmap(frame - kGuardBytes, kFrameBytes + 2 * kGuardBytes);
  if (poolFd >= 0) close(poolFd);
}

EmsResult ExpandedMemory::GetPageFrame() { return {0, kFrameSegment, 0}; }

uint16_t ExpandedMemory::FreePages() const {
  return uint16_t(std::count(pageUsed.begin(), pageUsed.end(), false));
}

EmsResult ExpandedMemory::AllocatePages(uint16_t count) {
  if (count > FreePages()) return {kNotEnoughPages, 0, 0};
  // The lowest free number is reused first; the list grows only when all its entries are taken.
  size_t h = 1;
  while (h < handles.size() && handles[h].used) ++h;
  if (h >= kMaxHandles) return {kNoFreeHandles, 0, 0};
  if (h == handles.size()) handles.emplace_back();
  Handle& handle = handles[h];
  handle.used = true;
  handle.pages.clear();
  // Pool pages need not be adjacent: with pages 0 and 2 free, a request for two gets exactly
  // those, as logical pages 0 and 1.
  for (uint32_t p = 0; p < poolPages && handle.pages.size() < count; ++p)
    if (!pageUsed[p]) pageUsed[p] = true, handle.pages.push_back(p);
  return {0, 0, uint16_t(h)};
}

EmsResult ExpandedMemory::MapPage(uint8_t physical, uint16_t logical, uint16_t h) {
  if (h == 0 || h >= handles.size() || !handles[h].used) return {kInvalidHandle, 0, 0};
  if (physical > 3) return {kPhysicalPageInvalid, 0, 0};
  if (logical >= handles[h].pages.size()) return {kLogicalPageOutOfRange, 0, 0};
  const off_t poolOffset = off_t(handles[h].pages[logical]) * kLogicalPageBytes;
  // MAP_FIXED replaces whatever this quarter showed before, and MAP_SHARED sends writes to the
  // pool, so data survives being mapped out and in again. Pool page 5 starts at offset 81920.
  void* at = mmap(frame + physical * kLogicalPageBytes, kLogicalPageBytes, PROT_READ | PROT_WRITE,
                  MAP_SHARED | MAP_FIXED, poolFd, poolOffset);
  if (at == MAP_FAILED) std::abort();
  return {};
}

EmsResult ExpandedMemory::DeallocatePages(uint16_t h) {
  if (h == 0 || h >= handles.size() || !handles[h].used) return {kInvalidHandle, 0, 0};
  for (uint32_t p : handles[h].pages) pageUsed[p] = false;
  handles[h] = Handle{};
  return {};
}

}  // namespace wv
