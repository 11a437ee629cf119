// Where the undo history keeps the bytes of its steps. Large blocks come
// from one anonymous mapping that is kept for the life of the history and
// asks for huge pages where the first steps land: a step's copy lands on
// memory an earlier step already brought in, or on a few huge pages, never
// on thousands of fresh small ones, so the first step of a process costs
// what a later one does. The mapping is as large as the history's bound
// when the first block is asked for, and room for one more step of the
// largest store; what does not fit it, and every small block, comes from
// the heap as before.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace wv {

class StepPool {
 public:
  // bound: the history's bound in bytes, read when the mapping is made.
  explicit StepPool(const int64_t& bound) : bound(bound) {}
  ~StepPool();
  StepPool(const StepPool&) = delete;
  StepPool& operator=(const StepPool&) = delete;

  // count bytes; throws std::bad_alloc when neither the pool nor the heap
  // has them.
  void* Allocate(size_t count);
  // What Allocate gave for the same count.
  void Free(void* bytes, size_t count) noexcept;
  bool Holds(const void* bytes) const {
    return base && static_cast<const uint8_t*>(bytes) >= base &&
           static_cast<const uint8_t*>(bytes) < base + size;
  }

 private:
  struct Range {
    size_t offset, length;
  };
  void Reserve();

  const int64_t& bound;
  bool reserveTried = false;
  uint8_t* mapping = nullptr;
  size_t mappingBytes = 0;
  uint8_t* base = nullptr;  // on a huge-page boundary
  size_t size = 0;
  // In order of offset, none touching the next; made room for once, so a
  // block given back never needs memory.
  std::vector<Range> freeRanges;
};

// The allocator of a step's bytes: from its history's pool (the heap when it
// has none), and leaving new bytes as they come, so that a step's copy of
// the store is written once, not zeroed first.
template <class T>
struct StepAllocator {
  using value_type = T;
  using propagate_on_container_copy_assignment = std::true_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;

  StepAllocator() = default;
  explicit StepAllocator(StepPool* pool) : pool(pool) {}
  template <class U>
  StepAllocator(const StepAllocator<U>& other) : pool(other.pool) {}

  T* allocate(size_t n) {
    return static_cast<T*>(pool ? pool->Allocate(n * sizeof(T)) : ::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept {
    if (pool)
      pool->Free(p, n * sizeof(T));
    else
      ::operator delete(p);
  }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const StepAllocator& a, const StepAllocator& b) { return a.pool == b.pool; }

  StepPool* pool = nullptr;
};

}  // namespace wv
