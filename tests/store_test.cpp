/*
 * Exercises the paged sample store through byte access, block moves, silence filling and page
 * switching, with conventional memory alone and with EMS. Offsets run through the whole store, and
 * ForEachPageRun splits a range into pieces that each lie in one page of 65536 bytes; the helpers
 * write and read whole ranges through it. The move and fill tests compare what they read with a
 * copy taken before or with silence. The others look at sizes, console text and the page
 * indicator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "document/page_runs.h"
#include "document/sample_store.h"
#include "tests/editor_fixture.h"

namespace wv {
namespace {

using testing::HeadlessEditor;
using testing::StrictMachine;

// Writes a recognisable pattern, reads it back through the store.
void WritePattern(Editor& ed, int32_t begin, int32_t count) {
  // The value depends on the offset in the store, not on where a run begins, so the split into
  // runs does not matter. The first term alone repeats every 256 bytes; the division shifts it, so
  // pages differ: offset 0 holds 0, offset 65536 holds 261 cut to a byte, 5.
  ForEachPageRun(ed.sample, begin, begin + count, [&](uint8_t* bytes, int32_t n, int32_t offset) {
    for (int32_t i = 0; i < n; ++i) bytes[i] = uint8_t((offset + i) * 7 + (offset + i) / 251);
  });
}
std::vector<uint8_t> ReadRange(Editor& ed, int32_t begin, int32_t count) {
  std::vector<uint8_t> out;
  // The end is exclusive, and the runs come in rising order, so appending them gives the bytes in
  // store order.
  ForEachPageRun(ed.sample, begin, begin + count,
                 [&](uint8_t* bytes, int32_t n, int32_t) { out.insert(out.end(), bytes, bytes + n); });
  return out;
}

struct StoreKind {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }

class StoreOnEachMemory : public ::testing::TestWithParam<StoreKind> {};

// Conventional pages only, and with /E a store that is all EMS beyond page 16
// (so two pages of one move can never be addressable at once).
INSTANTIATE_TEST_SUITE_P(Memories, StoreOnEachMemory,
                         ::testing::Values(StoreKind{"conventional", {}}, StoreKind{"ems", {"/E"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(StoreOnEachMemory, MoveBlockHandlesOverlapsAcrossPagesInBothDirections) {
  struct Case {
    int32_t dest, src, count;
  } cases[] = {
      {65100, 65000, 10000},  // destination higher, crossing a page boundary
      {65000, 65100, 10000},  // destination lower
      {12 * 65536 + 10, 11 * 65536 + 5, 70000},
      {14 * 65536 - 3, 15 * 65536 - 7, 9000},
      {100, 100, 5000},  // onto itself
      // Only with /E: one EMS page to another, never addressable together.
      {17 * 65536 + 10, 16 * 65536 + 5, 70000},
      {16 * 65536 - 3, 18 * 65536 - 7, 9000},
  };
  for (const Case& c : cases) {
    // Without switches the store ends with page 16, so a move whose source or destination reaches
    // past it is left to the EMS run.
    if (GetParam().args.empty() && std::max(c.dest, c.src) + c.count > 16 * 65536) continue;
    HeadlessEditor wv(GetParam().args);
    ASSERT_FALSE(wv.Start());
    // The span covers source and destination together. Moving 10000 bytes from 65000 to 65100
    // gives low 65000 and a span of 10100.
    const int32_t low = std::min(c.dest, c.src), span = std::abs(c.dest - c.src) + c.count;
    WritePattern(wv.ed, low, span);
    const std::vector<uint8_t> before = ReadRange(wv.ed, low, span);
    MoveBlock(wv.ed.sample, c.dest, c.src, c.count);
    const std::vector<uint8_t> after = ReadRange(wv.ed, low, span);
    for (int32_t i = 0; i < span; ++i) {
      const int32_t offset = low + i;
      const bool moved = offset >= c.dest && offset < c.dest + c.count;
      // Inside the destination the byte must be the source's as it was before the move, even where
      // the two overlap: offset 65100 expects before[0], the old byte at 65000. Outside it nothing
      // may change, which includes the source bytes that were not overwritten.
      const uint8_t expected = moved ? before[size_t(offset - c.dest + c.src - low)] : before[size_t(i)];
      ASSERT_EQ(after[size_t(i)], expected)
          << "at offset " << offset << " moving " << c.count << " bytes from " << c.src << " to " << c.dest;
    }
  }
}

TEST_P(StoreOnEachMemory, FillSilenceCoversEveryPageIncludingBeyondCapacity) {
  HeadlessEditor wv(GetParam().args);
  ASSERT_FALSE(wv.Start());
  // The capacity is 16 bytes short of whole pages; adding them back gives the page count, 16 in
  // the conventional store.
  const int32_t pages = (wv.ed.sample.StoreCapacity + 16) / kPageBytes;
  WriteByte(wv.ed.sample, 0, 1);
  WriteByte(wv.ed.sample, pages * kPageBytes - 1, 2);
  // The first of the 16 bytes beyond the capacity. The fill has to reach these too, although they
  // do not count as room for a sample.
  WriteByte(wv.ed.sample, wv.ed.sample.StoreCapacity, 3);
  FillSilence(wv.ed.sample);
  int32_t notSilent = 0;
  ForEachPageRun(wv.ed.sample, 0, pages * kPageBytes, [&](uint8_t* bytes, int32_t n, int32_t) {
    for (int32_t i = 0; i < n; ++i) notSilent += bytes[i] != kSilence;
  });
  EXPECT_EQ(notSilent, 0);
}

// The silence reaches a page when it is first switched to: playback reads
// the bytes of the page it selects, without mapping it, and sees it too.
TEST_P(StoreOnEachMemory, SilenceIsThereForThePagePlaybackSelects) {
  HeadlessEditor wv(GetParam().args);
  ASSERT_FALSE(wv.Start());
  const int16_t pages = int16_t((wv.ed.sample.StoreCapacity + 16) / kPageBytes);
  // Marks one byte in every page, at a different place in each, so a page the silence did not
  // reach would count one byte short.
  for (int16_t page = 0; page < pages; ++page) WriteByte(wv.ed.sample, page * kPageBytes + page, 1);
  FillSilence(wv.ed.sample);
  for (int16_t page = pages - 1; page >= 0; --page) {
    const uint8_t* bytes = SelectPage(wv.ed.sample, page);
    EXPECT_EQ(std::count(bytes, bytes + kPageBytes, kSilence), kPageBytes) << "page " << page;
  }
}

// A count of zero or below is no error, just an empty move.
TEST(SampleStore, MoveBlockWithNoCountMovesNothing) {
  HeadlessEditor wv;
  ASSERT_FALSE(wv.Start());
  WritePattern(wv.ed, 0, 100);
  const auto before = ReadRange(wv.ed, 0, 100);
  MoveBlock(wv.ed.sample, 10, 50, 0);
  MoveBlock(wv.ed.sample, 10, 50, -5);
  EXPECT_EQ(ReadRange(wv.ed, 0, 100), before);
}

// EMS adds one page for each whole 64 kilobytes to the 16 conventional ones. 224 kilobytes give 3,
// so 19 pages; 16384 would give 256, so 272, and are held at 255.
TEST(SampleStore, StoreSizesFollowTheMemoryThereIs) {
  struct Case {
    std::vector<std::string> args;
    uint32_t emsKilobytes;
    int32_t capacity;
  } cases[] = {
      {{}, 16384, 16 * 65536 - 16},
      {{"/E"}, 16384, 255 * 65536 - 16},       // the 255-page limit
      {{"/E"}, 0, 16 * 65536 - 16},            // a driver that refuses every allocation
      {{"/E"}, 64 * 3 + 32, 19 * 65536 - 16},  // three whole store pages, the rest too small
  };
  for (const Case& c : cases) {
    HeadlessEditor wv(c.args, StrictMachine({c.emsKilobytes, true}));
    ASSERT_FALSE(wv.Start());
    EXPECT_EQ(wv.ed.sample.StoreCapacity, c.capacity) << c.emsKilobytes;
    EXPECT_EQ(wv.ed.sample.EditFree, c.capacity);
  }
}

TEST(SampleStore, RefusingEmsDriverPrintsOnlyItsPhaseLine) {
  HeadlessEditor wv({"/E"}, StrictMachine({0, true}));
  ASSERT_FALSE(wv.Start());
  const std::string console = wv.Console();
  // The next phase's line must follow directly, so a message about the refusal between the two
  // would make the search fail.
  EXPECT_NE(console.find("Allocating free expanded (EMS) memory...\nResetting free memory..."),
            std::string::npos)
      << console;
}

TEST(SampleStore, MissingPageShowsTheFatalErrorAndTouchesNothing) {
  HeadlessEditor wv;
  ASSERT_FALSE(wv.Start());
  // One key for each of the two bad accesses below, as each error message waits for one.
  wv.Script("key x\nkey x\n");
  // Offset -1 falls in page -1, shown as FFFF; the read at 16 * 65536 asks for page 16, shown as
  // 0010, one past the last. The read still returns a value, silence.
  WriteByte(wv.ed.sample, -1, 7);
  EXPECT_EQ(wv.ed.sample.store.mappedPage, -1);
  EXPECT_EQ(ReadByte(wv.ed.sample, 16 * 65536), kSilence);
  const std::string console = wv.Console();
  EXPECT_NE(console.find("FATAL ERROR 0007: ILLEGAL EMS SEGMENT (FFFF)!\nPress a key..."), std::string::npos);
  EXPECT_NE(console.find("FATAL ERROR 0007: ILLEGAL EMS SEGMENT (0010)!\nPress a key..."), std::string::npos);
  EXPECT_TRUE(wv.frontEnd.Finished()) << "each error waits for one key";
  EXPECT_EQ(ReadByte(wv.ed.sample, 16 * 65536 - 1), kSilence);
}

// The tens are a single character counted on from '0', so past 99 it runs into the signs after
// '9'. Page 100 gives '0' + 10, a colon, and page 254 gives '0' + 25, the letter I.
TEST(SampleStore, IndicatorShowsVmAndPageDigitsPastNinetyNine) {
  struct Case {
    int16_t page;
    const char* digits;
  } cases[] = {{0, "00"}, {7, "07"}, {99, "99"}, {100, ":0"}, {115, ";5"}, {159, "?9"}, {254, "I4"}};
  HeadlessEditor wv({"/E"});
  ASSERT_FALSE(wv.Start());
  wv.ed.player.engine.activeFlag = 0;  // as after the first sound command
  for (const Case& c : cases) {
    MapPage(wv.ed.sample, c.page);
    EXPECT_EQ(wv.TextAt(74, 0, 5, TextNormal), std::string("VM:") + c.digits) << c.page;
  }
}

TEST(SampleStore, PageDigitsStayWhileTheEngineIsActive) {
  HeadlessEditor wv;
  ASSERT_FALSE(wv.Start());
  // Start-up leaves the engine marked active, so switches draw "VM:" only.
  ASSERT_EQ(wv.ed.player.engine.activeFlag, 1);
  const std::string before = wv.TextAt(77, 0, 2, TextNormal);
  MapPage(wv.ed.sample, 5);
  EXPECT_EQ(wv.TextAt(77, 0, 2, TextNormal), before);
}

TEST(SampleStore, FastPathRunsStayInsideOnePage) {
  HeadlessEditor wv({"/E"});
  ASSERT_FALSE(wv.Start());
  std::vector<std::pair<int32_t, int32_t>> runs;
  // Starts 6 bytes before a page boundary and ends 4 bytes into page 3, so a short run stands at
  // either end of two full pages.
  ForEachPageRun(wv.ed.sample, 65530, 3 * 65536 + 4, [&](uint8_t*, int32_t n, int32_t offset) {
    runs.push_back({offset, n});
  });
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {65530, 6}, {65536, 65536}, {2 * 65536, 65536}, {3 * 65536, 4}};
  EXPECT_EQ(runs, expected);
}

}  // namespace
}  // namespace wv
