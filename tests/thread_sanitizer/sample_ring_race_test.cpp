// The ring the sound callbacks share with the main thread, built with
// ThreadSanitizer: a producer and a consumer thread at full speed, pushing
// and popping in chunks of every size and dropping now and then, as the
// card's and the microphone's callbacks do. A race on the ring's samples or
// counts is reported by the sanitizer and fails the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "frontends/sdl/sample_ring.h"

namespace wv {
namespace {

// Small and not a power of two, so the chunks wrap at every offset.
constexpr size_t kCapacity = 61;
constexpr uint64_t kSamples = 4'000'000;
constexpr size_t kLongestChunk = 2 * kCapacity;
// About one chunk in this many is followed by a drop.
constexpr uint32_t kChunksPerDrop = 500;

// The sample at a position of the stream: consecutive positions differ, so
// one lost, doubled or out of order shows.
int16_t SampleAt(uint64_t position) { return int16_t(uint16_t(position)); }

struct Skip {
  uint64_t from, to;
};

TEST(SampleRingThreads, NothingIsLostDoubledOrReorderedButWhatADropSkips) {
  SampleRing ring(kCapacity);
  std::vector<uint64_t> dropMarks;  // the producer's: how much it had pushed at each drop
  uint64_t producerViewsWrong = 0;
  std::thread producer([&] {
    std::mt19937 random(1);
    std::vector<int16_t> chunk(kLongestChunk);
    for (uint64_t pushed = 0; pushed < kSamples;) {
      const size_t wanted = std::min<uint64_t>(1 + random() % kLongestChunk, kSamples - pushed);
      for (size_t i = 0; i < wanted; ++i) chunk[i] = SampleAt(pushed + i);
      pushed += ring.Push(chunk.data(), wanted);
      // Its view of the ring: never more queued than it pushed, nor more room than there is.
      producerViewsWrong += ring.Queued() > pushed || ring.Room() > kCapacity;
      if (random() % kChunksPerDrop == 0) {
        ring.DropAll();
        dropMarks.push_back(pushed);
      }
    }
  });

  std::mt19937 random(2);
  std::vector<int16_t> chunk(kLongestChunk);
  std::vector<Skip> skips;
  uint64_t popped = 0, wrong = 0, firstWrong = 0;
  const auto take = [&](size_t most) {
    const uint64_t at = ring.Taken();
    const size_t n = ring.Pop(chunk.data(), most);
    for (size_t i = 0; i < n; ++i)
      if (chunk[i] != SampleAt(at + i) && wrong++ == 0) firstWrong = at + i;
    popped += n;
  };
  while (ring.Taken() < kSamples) {
    if (ring.DropPending()) {
      // What was dropped may still be faded out before it is skipped.
      take(random() % 4);
      const uint64_t from = ring.Taken();
      ring.SkipDropped();
      skips.push_back({from, ring.Taken()});
    }
    take(1 + random() % kLongestChunk);
  }
  producer.join();

  EXPECT_EQ(producerViewsWrong, 0u);
  EXPECT_EQ(wrong, 0u) << "the first wrong sample was at " << firstWrong;
  const std::set<uint64_t> marks(dropMarks.begin(), dropMarks.end());
  uint64_t skipped = 0, realSkips = 0;
  for (const Skip& s : skips) {
    // A skip ends exactly where the producer dropped, never past it.
    EXPECT_TRUE(marks.count(s.to) || s.to == s.from) << s.from << " to " << s.to;
    skipped += s.to - s.from;
    realSkips += s.to > s.from;
  }
  EXPECT_EQ(popped + skipped, kSamples) << "every sample is played or skipped, once";
  EXPECT_GT(realSkips, 0u) << "the drops raced the consumer: none skipped anything";
  EXPECT_GT(popped, kSamples / 2);
}

}  // namespace
}  // namespace wv
