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

TEST(StepPool, BlocksGivenBackJoinAndAreGivenOutAgain) {
  const int64_t bound = kBound;
  StepPool pool(bound);
  std::vector<void*> blocks;
  for (int i = 0; i < 16; ++i) blocks.push_back(pool.Allocate(kBlock));
  for (void* block : blocks) EXPECT_TRUE(pool.Holds(block));
  void* beyond = pool.Allocate(kBlock);  // the bound is taken: the heap's
  EXPECT_FALSE(pool.Holds(beyond));
  pool.Free(beyond, kBlock);
  // Given back out of order, they join into one room as large as the pool.
  for (size_t i : {3, 1, 2, 0, 15, 8, 9, 4, 5, 7, 6, 10, 12, 11, 14, 13}) pool.Free(blocks[i], kBlock);
  void* whole = pool.Allocate(size_t(kBound));
  EXPECT_EQ(whole, blocks[0]);
  pool.Free(whole, size_t(kBound));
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
