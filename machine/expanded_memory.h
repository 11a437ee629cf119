// Stand-in for an EMS driver (interrupt 67h): a pool of 16 KB logical pages
// reachable only through a 64 KB page frame of four physical pages.
//
// Two frames answer the same functions. The pointer frame makes a mapping
// bookkeeping: when the four physical pages hold four consecutive pool pages
// in order (always so for the store's pages) the frame is those pool bytes
// themselves; any other mapping is copied into a fixed window. The strict
// frame is that fixed window always, between guard pages, so only the mapped
// pages are addressable, as on the old PC.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wv {

struct EmsResult {
  uint8_t ah = 0;   // status, 0 = success
  uint16_t bx = 0;  // frame segment (41h)
  uint16_t dx = 0;  // handle (43h)
};

enum class EmsFrame { kPointer, kStrict };

class ExpandedMemory {
 public:
  static constexpr uint32_t kLogicalPageBytes = 16384;
  static constexpr uint8_t kPhysicalPages = 4;
  static constexpr uint16_t kFrameSegment = 0xE000;

  // poolKilobytes 0 makes a driver that refuses every allocation. The pool's
  // addresses are reserved here; its pages come into being as they are
  // first written.
  explicit ExpandedMemory(uint32_t poolKilobytes, EmsFrame frameKind = EmsFrame::kPointer);
  ~ExpandedMemory();
  ExpandedMemory(const ExpandedMemory&) = delete;
  ExpandedMemory& operator=(const ExpandedMemory&) = delete;

  EmsResult GetPageFrame();                 // 41h
  EmsResult AllocatePages(uint16_t count);  // 43h
  // 44h. Here in the header: on the pointer frame a mapping is only
  // bookkeeping, and a switch makes four of them.
  EmsResult MapPage(uint8_t physical, uint16_t logical, uint16_t h) {
    if (!HandleInUse(h)) return {kInvalidHandle, 0, 0};
    if (physical >= kPhysicalPages) return {kPhysicalPageInvalid, 0, 0};
    if (logical >= handles[h].pages.size()) return {kLogicalPageOutOfRange, 0, 0};
    mapped[physical] = int32_t(handles[h].pages[logical]);
    // The pointer frame settles where the frame lies when it is next asked,
    // so the four calls of one switch pass through no copies.
    if (frameKind == EmsFrame::kStrict) CopyIntoWindow(physical);
    return {};
  }
  EmsResult DeallocatePages(uint16_t handle);  // 45h

  // Where the page frame segment's bytes are reached under the current
  // mapping. The strict frame never moves; the pointer frame moves with the
  // mapping, so ask again after mapping.
  uint8_t* FrameAddress();
  uint16_t FreePages() const;
  // False when the machine could not give the addresses of the pool asked
  // for (an address-space limit, say): the driver then has no pages.
  bool Reserved() const { return reserved; }

 private:
  static constexpr int32_t kNone = -1;
  // Statuses in AH.
  static constexpr uint8_t kInvalidHandle = 0x83;
  static constexpr uint8_t kNoFreeHandles = 0x85;
  static constexpr uint8_t kNotEnoughPages = 0x87;
  static constexpr uint8_t kLogicalPageOutOfRange = 0x8A;
  static constexpr uint8_t kPhysicalPageInvalid = 0x8B;
  struct Handle {
    bool used = false;
    std::vector<uint32_t> pages;  // pool page numbers
  };
  bool HandleInUse(uint16_t h) const { return h != 0 && h < handles.size() && handles[h].used; }
  uint8_t* PoolPage(int32_t page) const { return pool + std::size_t(page) * kLogicalPageBytes; }
  bool MappingIsConsecutive() const;
  // Makes the fixed window's physical page hold the mapped pool page,
  // writing back the one it held.
  void CopyIntoWindow(uint8_t physical);
  void WriteBackWindow();

  EmsFrame frameKind;
  bool reserved = false;
  uint32_t poolPages = 0;
  uint8_t* poolMapping = nullptr;
  std::size_t poolMappingBytes = 0;
  uint8_t* pool = nullptr;
  // Pages are handed out lowest first, so this covers only the pages ever
  // handed out; the ones past its end are free too.
  std::vector<bool> pageUsed;
  // No page below it is free, so a search for free pages starts there.
  uint32_t lowestFreePage = 0;
  uint32_t usedPages = 0;
  std::vector<Handle> handles;
  uint8_t* window = nullptr;
  // The pool page mapped into each physical page, and the one whose bytes
  // the fixed window holds there.
  std::array<int32_t, kPhysicalPages> mapped{kNone, kNone, kNone, kNone};
  std::array<int32_t, kPhysicalPages> held{kNone, kNone, kNone, kNone};
};

}  // namespace wv
