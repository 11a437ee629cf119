#include "machine/conventional_memory.h"

namespace wv {

MemoryBlock ConventionalMemory::Allocate(uint32_t paragraphs) {
  if (paragraphs > freeParagraphs) return {};
  freeParagraphs -= paragraphs;
  const uint32_t size = paragraphs * 16;
  blocks.push_back(std::make_unique<uint8_t[]>(size ? size : 1));
  MemoryBlock block{blocks.back().get(), size, nextSegment};
  nextSegment += paragraphs;
  return block;
}

}  // namespace wv
