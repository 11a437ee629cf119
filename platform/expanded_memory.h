// Stand-in for an EMS driver (interrupt 67h): a pool of 16 KB logical pages
// reachable only through one 64 KB page frame of four physical pages. The
// frame really is remapped (shared memory mapped over the frame), so only the
// mapped pages are addressable, as on the old PC.
#pragma once
#include <cstdint>
#include <vector>

namespace wv {

struct EmsResult {
  uint8_t ah = 0;   // status, 0 = success
  uint16_t bx = 0;  // frame segment (41h)
  uint16_t dx = 0;  // handle (43h)
};

class ExpandedMemory {
 public:
  static constexpr uint32_t kLogicalPageBytes = 16384;
  static constexpr uint16_t kFrameSegment = 0xE000;

  // poolKilobytes 0 makes a driver that refuses every allocation.
  explicit ExpandedMemory(uint32_t poolKilobytes);
  ~ExpandedMemory();
  ExpandedMemory(const ExpandedMemory&) = delete;
  ExpandedMemory& operator=(const ExpandedMemory&) = delete;

  EmsResult GetPageFrame();                                                // 41h
  EmsResult AllocatePages(uint16_t count);                                 // 43h
  EmsResult MapPage(uint8_t physical, uint16_t logical, uint16_t handle);  // 44h
  EmsResult DeallocatePages(uint16_t handle);                              // 45h

  // Address of the page frame segment (what segment 0xE000:0 points at).
  uint8_t* FrameAddress() const { return frame; }
  uint16_t FreePages() const;

 private:
  struct Handle {
    bool used = false;
    std::vector<uint32_t> pages;  // pool page numbers
  };
  int poolFd = -1;
  uint32_t poolPages = 0;
  std::vector<bool> pageUsed;
  std::vector<Handle> handles;
  uint8_t* frame = nullptr;
};

}  // namespace wv
