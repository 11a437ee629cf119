// Stand-in for DOS memory allocation (interrupt 21h, function 48h): blocks
// handed out in 16-byte paragraphs, each with the segment DOS would report.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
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

  // Returns a block of paragraphs x 16 bytes, or one with bytes == nullptr
  // when DOS has no room left.
  MemoryBlock Allocate(uint32_t paragraphs);

 private:
  static constexpr uint16_t kFirstFreeSegment = 0x1A40;  // above the loaded program
  uint32_t freeParagraphs;
  uint32_t nextSegment = kFirstFreeSegment;
  struct Freed {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  std::vector<std::unique_ptr<uint8_t[], Freed>> blocks;
};

}  // namespace wv
