// The undo history's pool: large steps keep their bytes in it, the room a
// step gives back is the next one's, and what it cannot hold comes from the
// heap as before.
#include "document/step_pool.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/undo_history.h"
#include "shell/dispatcher.h"
#include "tests/editor_fixture.h"
#include "tests/sample_bytes.h"

namespace wv {
namespace {

constexpr size_t kBlock = 256 * 1024;
constexpr int64_t kBound = 4 * kBytesPerMegabyte;
constexpr size_t kLargestStep = size_t(kMaxPages) * size_t(kPageBytes);

// A new step is made while the history still holds up to its bound: the
// pool has room for that and for a step of the whole largest store.
TEST(StepPool, HoldsItsBoundAndAStepOfTheLargestStoreAndJoinsWhatComesBack) {
  const int64_t bound = kBound;
  StepPool pool(bound);
  std::vector<void*> blocks;
  for (size_t held = 0; held + kBlock <= size_t(kBound); held += kBlock)
    blocks.push_back(pool.Allocate(kBlock));
  void* largest = pool.Allocate(kLargestStep);
  for (void* block : blocks) EXPECT_TRUE(pool.Holds(block));
  EXPECT_TRUE(pool.Holds(largest));
  void* beyond = pool.Allocate(kLargestStep);  // the room is taken: the heap's
  EXPECT_FALSE(pool.Holds(beyond));
  pool.Free(beyond, kLargestStep);
  // Given back out of order, they join into one room as large as all of them.
  pool.Free(largest, kLargestStep);
  for (size_t i : {3, 1, 2, 0, 15, 8, 9, 4, 5, 7, 6, 10, 12, 11, 14, 13}) pool.Free(blocks[i], kBlock);
  const size_t all = size_t(kBound) + kLargestStep;
  void* whole = pool.Allocate(all);
  EXPECT_EQ(whole, blocks[0]);
  pool.Free(whole, all);
  // Small blocks stay on the heap.
  void* small = pool.Allocate(100);
  EXPECT_FALSE(pool.Holds(small));
  pool.Free(small, 100);
}

// A history bound that holds one step of the whole sample: each effect's
// step drops the one before, and the room it gave back is where the step
// after it keeps its copy, memory the process already has.
TEST(StepPool, TheRoomOfAStepThatWentIsTheNextOnes) {
  testing::HeadlessEditor wv;
  ASSERT_FALSE(wv.Start());
  Editor& ed = wv.ed;
  ed.undo.limitBytes = ed.sample.StoreCapacity * 3 / 2;
  testing::LoadBytes(ed, testing::RandomBytes(size_t(ed.sample.StoreCapacity), 1));
  std::vector<const uint8_t*> copies;
  for (const char effect : {'D', 'E', 'D'}) {
    DispatchCommand(ed, effect);
    ASSERT_EQ(ed.undo.undoSteps.size(), 1u);
    copies.push_back(ed.undo.undoSteps.back().otherBytes.data());
    EXPECT_TRUE(ed.undo.pool.Holds(copies.back()));
  }
  EXPECT_NE(copies[1], copies[0]) << "taken while the step before was still kept";
  EXPECT_EQ(copies[2], copies[0]);
}

}  // namespace
}  // namespace wv
