#include "machine/conventional_memory.h"

#include <cstdlib>
#include <new>

namespace wv {

MemoryBlock ConventionalMemory::Allocate(uint32_t paragraphs) {
  if (paragraphs > freeParagraphs) return {};
  freeParagraphs -= paragraphs;
  const uint32_t size = paragraphs * 16;
  // Zeroed; calloc takes fresh memory from the kernel, zero already, without
  // writing it, so a page the program never uses costs nothing.
  blocks.emplace_back(static_cast<uint8_t*>(std::calloc(size ? size : 1, 1)));
  if (!blocks.back()) throw std::bad_alloc();
  MemoryBlock block{blocks.back().get(), size, nextSegment};
  nextSegment += paragraphs;
  return block;
}

}  // namespace wv
