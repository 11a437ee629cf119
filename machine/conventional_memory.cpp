/*
 * Gives each block its own anonymous mapping, while a running paragraph count and segment number
 * imitate DOS's bookkeeping. Blocks are released only together, by the destructor, so no block may
 * be used after it.
 */
#include "machine/conventional_memory.h"

#include <sys/mman.h>

#include <new>

namespace wv {

namespace {
constexpr size_t kMemoryPageBytes = 4096;
}  // namespace

ConventionalMemory::~ConventionalMemory() {
  for (const Mapping& m : mappings) munmap(m.start, m.bytes);
}

MemoryBlock ConventionalMemory::Allocate(uint32_t paragraphs) {
  if (paragraphs > freeParagraphs) return {};
  freeParagraphs -= paragraphs;
  const uint32_t size = paragraphs * 16;
  // Rounds up to whole pages: 300 paragraphs are 4800 bytes in 8192, so the block starts 3392
  // bytes into the mapping.
  const size_t pages = (size_t(size) + kMemoryPageBytes - 1) / kMemoryPageBytes * kMemoryPageBytes;
  void* start =
      mmap(nullptr, pages + kMemoryPageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) throw std::bad_alloc();
  mappings.push_back({start, pages + kMemoryPageBytes});
  uint8_t* guard = static_cast<uint8_t*>(start) + pages;
  mprotect(guard, kMemoryPageBytes, PROT_NONE);
  // The block ends where the guard begins.
  MemoryBlock block{guard - size, size, nextSegment};
  nextSegment += paragraphs;
  return block;
}

}  // namespace wv
