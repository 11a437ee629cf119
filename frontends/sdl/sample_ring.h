// The lock-free ring between the main thread and a sound callback's thread.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wv {

// One producer thread, one consumer thread; counts only grow.
class SampleRing {
 public:
  explicit SampleRing(size_t capacity) : samples(capacity) {}
  size_t Size() const {
    return size_t(written.load(std::memory_order_acquire) - read.load(std::memory_order_acquire));
  }
  size_t Room() const { return samples.size() - Size(); }
  // Producer side.
  size_t Push(const int16_t* from, size_t count);
  // Producer side: what the consumer has still to play, leaving out what it
  // will skip.
  size_t Queued() const {
    const uint64_t from =
        std::max(read.load(std::memory_order_acquire), dropTo.load(std::memory_order_relaxed));
    return size_t(written.load(std::memory_order_relaxed) - from);
  }
  // Producer side: asks the consumer to skip everything pushed so far.
  void DropAll() { dropTo.store(written.load(std::memory_order_relaxed), std::memory_order_release); }
  // Consumer side: at most count samples; how many were taken.
  size_t Pop(int16_t* to, size_t count);
  bool DropPending() const {
    return dropTo.load(std::memory_order_acquire) > read.load(std::memory_order_relaxed);
  }
  void SkipDropped();
  // Consumer side: how many samples have been taken or skipped.
  uint64_t Taken() const { return read.load(std::memory_order_acquire); }

 private:
  std::vector<int16_t> samples;
  std::atomic<uint64_t> written{0}, read{0}, dropTo{0};
};

}  // namespace wv
