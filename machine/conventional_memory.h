// Stand-in for DOS memory allocation (interrupt 21h, function 48h): blocks
// handed out in 16-byte paragraphs, each with the segment DOS would report.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wv {

struct MemoryBlock {
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  uint32_t segment = 0;  // paragraph address (beyond 16 bits past the old 640 KB)
};

class ConventionalMemory {
 public:
  // Room for the Clipboard's largest size and the store's 16 pages.
  static constexpr uint32_t kDefaultParagraphs = (512 * 1024 + 16 + 16 * 65536) / 16 + 64;

  explicit ConventionalMemory(uint32_t paragraphs = kDefaultParagraphs) : freeParagraphs(paragraphs) {}
  ~ConventionalMemory();
  ConventionalMemory(const ConventionalMemory&) = delete;
  ConventionalMemory& operator=(const ConventionalMemory&) = delete;

  // Returns a block of paragraphs x 16 bytes, all zero, or one with bytes ==
  // nullptr when DOS has no room left.
  MemoryBlock Allocate(uint32_t paragraphs);

 private:
  static constexpr uint16_t kFirstFreeSegment = 0x1A40;  // above the loaded program
  uint32_t freeParagraphs;
  uint32_t nextSegment = kFirstFreeSegment;
  // Each block is a mapping of its own, given memory by the kernel (zeroed)
  // a page at a time as it is first touched, so a page never used costs
  // nothing; an inaccessible page follows it, so a write past its end faults.
  struct Mapping {
    void* start;
    size_t bytes;
  };
  std::vector<Mapping> mappings;
};

}  // namespace wv
