/*
 * Runs the editing commands directly on a headless editor and checks the bytes, lengths, marks,
 * Clipboard and Pos they leave. A test usually loads bytes, sets the marks and Pos by hand, calls
 * one command and compares the store with a vector put together from slices of the original. The
 * fixture's editor has a Clipboard of 65536 bytes; tests that need other switches start their own.
 * Areas are half-open, and -1 stands both for no area and for an empty Clipboard. EditLen and
 * EditFree are checked separately, because several commands change one without the other.
 */
#include "shell/editing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "document/sample_store.h"
#include "tests/editor_fixture.h"
#include "tests/sample_bytes.h"

namespace wv {
namespace {

using testing::GetBytes;
using testing::HeadlessEditor;
using testing::LoadBytes;
using testing::PutBytes;
using testing::RandomBytes;

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Takes [begin, end), the same convention as AreaBegin and AreaEnd, so the marks can be passed as
// they are.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t begin, size_t end) {
  return {v.begin() + std::ptrdiff_t(begin), v.begin() + std::ptrdiff_t(end)};
}

// Reads count bytes from the buffer whatever CutLen says, so the content and the recorded length
// are checked independently.
std::vector<uint8_t> ClipboardBytes(const Editor& ed, int32_t count) {
  return {ed.clipboard.bytes, ed.clipboard.bytes + count};
}

class EditingTest : public ::testing::Test {
 protected:
  // Start gives a status only when the program would exit, so an empty result means the editor is
  // ready for commands.
  void SetUp() override { ASSERT_FALSE(wv.Start()); }
  // Writes the marks directly, without the clamping of the mark commands, so a test can also set
  // up an empty area.
  void Area(int32_t begin, int32_t end) { ed.sample.AreaBegin = begin, ed.sample.AreaEnd = end; }
  // Fills the Clipboard as a copy would, without a size check: the bytes must fit in the 65536
  // that /C1 provides. An empty vector would give CutLen 0, which is not the -1 of an empty
  // Clipboard.
  void Clip(const std::vector<uint8_t>& bytes) {
    std::memcpy(ed.clipboard.bytes, bytes.data(), bytes.size());
    ed.clipboard.CutLen = int32_t(bytes.size());
  }

  // Must be declared before ed, which is bound to a member of it during construction.
  HeadlessEditor wv{{"/C1"}};
  Editor& ed = wv.ed;
};

TEST_F(EditingTest, MarkCommandsFollowThePointer) {
  struct Case {
    const char* name;
    void (*command)(Editor&);
    int32_t begin, end, pos;  // marks and Pos before
    int32_t newBegin, newEnd;
  } cases[] = {
      {"begin, no area: empty area at Pos", MarkBegin, -1, -1, 40, 40, 40},
      {"begin before the end keeps the end", MarkBegin, 10, 50, 30, 30, 50},
      {"begin past the end drags the end along", MarkBegin, 10, 50, 70, 70, 70},
      {"end, no area: the byte at Pos", MarkEnd, -1, -1, 40, 40, 41},
      {"end after the begin keeps the begin", MarkEnd, 10, 50, 60, 10, 61},
      {"end before the begin moves the begin to Pos", MarkEnd, 30, 50, 20, 20, 21},
      {"end at the begin makes a one-byte area", MarkEnd, 30, 30, 30, 30, 31},
      {"end on the sample's end takes no byte beyond it", MarkEnd, 90, 95, 100, 90, 100},
      {"begin with Pos left past the end marks the end", MarkBegin, -1, -1, 150, 100, 100},
      {"end with Pos left past the end marks the end", MarkEnd, 20, 30, 150, 20, 100},
  };
  // Marking needs only the length, so no bytes are loaded. With 100 bytes, Mark end at Pos 60
  // gives 61, while at Pos 100 or 150 it gives 100.
  ed.sample.EditLen = 100;
  for (const Case& c : cases) {
    Area(c.begin, c.end);
    ed.view.Pos = c.pos;
    c.command(ed);
    EXPECT_EQ(ed.sample.AreaBegin, c.newBegin) << c.name;
    EXPECT_EQ(ed.sample.AreaEnd, c.newEnd) << c.name;
    // Pos itself is not pulled back, even when it lies past the end and only the mark is clamped.
    EXPECT_EQ(ed.view.Pos, c.pos) << c.name;
  }
}

TEST_F(EditingTest, SelectAllAndUnmark) {
  LoadBytes(ed, RandomBytes(500, 1));
  SelectAll(ed);
  EXPECT_EQ(ed.sample.AreaBegin, 0);
  EXPECT_EQ(ed.sample.AreaEnd, 500);
  UnmarkArea(ed);
  EXPECT_EQ(ed.sample.AreaBegin, -1);
  EXPECT_EQ(ed.sample.AreaEnd, -1);
}

TEST_F(EditingTest, CutMovesTheTailDownSilencesTheFreedEndAndKeepsTheArea) {
  // Across the first page boundary: the area and the tail both straddle it.
  const std::vector<uint8_t> sample = RandomBytes(200000, 2);
  LoadBytes(ed, sample);
  const int32_t freeBefore = ed.sample.EditFree;
  // View End starts on the old length, so it would point past the sample if the cut did not settle
  // it again.
  ed.view.ViewBegin = 100, ed.view.ViewEnd = 200000;
  Area(65000, 66000);
  ed.view.Pos = 7;
  CutArea(ed);
  EXPECT_EQ(ClipboardBytes(ed, 1000), Slice(sample, 65000, 66000));
  EXPECT_EQ(ed.clipboard.CutLen, 1000);
  EXPECT_EQ(ed.sample.EditLen, 199000);
  EXPECT_EQ(GetBytes(ed, 0, 199000), Concat({Slice(sample, 0, 65000), Slice(sample, 66000, 200000)}));
  EXPECT_EQ(GetBytes(ed, 199000, 1000), std::vector<uint8_t>(1000, 128));
  // A cut does not hand its bytes back to the room counter: EditLen falls by 1000 while EditFree
  // stays, so the two no longer add up to the store's capacity.
  EXPECT_EQ(ed.sample.EditFree, freeBefore);
  // The redraw settles View End on what it drew, inside the shortened sample.
  EXPECT_LE(ed.view.ViewEnd, 199000);
  EXPECT_EQ(ed.view.ViewBegin, 100);
  // Pos moves from 7 to where the area began, so a paste straight afterwards restores the sample.
  EXPECT_EQ(ed.view.Pos, 65000);
  EXPECT_EQ(ed.sample.AreaBegin, -1);
  EXPECT_EQ(ed.sample.AreaEnd, -1);
}

TEST_F(EditingTest, CutOfAnEmptyAreaEmptiesTheClipboardAndUnmarks) {
  const std::vector<uint8_t> sample = RandomBytes(300, 3);
  LoadBytes(ed, sample);
  // A leftover length of 40 shows that the cut really resets the Clipboard to -1.
  ed.clipboard.CutLen = 40;
  Area(120, 120);
  CutArea(ed);
  EXPECT_EQ(ed.clipboard.CutLen, -1);
  EXPECT_EQ(ed.sample.EditLen, 300);
  EXPECT_EQ(GetBytes(ed, 0, 300), sample);
  EXPECT_EQ(ed.view.Pos, 120);
  EXPECT_EQ(ed.sample.AreaBegin, -1);
}

TEST_F(EditingTest, CutWithoutAnAreaDoesNothing) {
  LoadBytes(ed, RandomBytes(300, 4));
  // Arbitrary values that would show it if a cut without marks touched the Clipboard or the
  // pointer.
  ed.clipboard.CutLen = 40, ed.view.Pos = 9;
  CutArea(ed);
  EXPECT_EQ(ed.clipboard.CutLen, 40);
  EXPECT_EQ(ed.sample.EditLen, 300);
  EXPECT_EQ(ed.view.Pos, 9);
}

TEST_F(EditingTest, CutAndCopyOfExactlyTheClipboardSizeKeepAllOfIt) {
  const std::vector<uint8_t> sample = RandomBytes(100, 5);
  LoadBytes(ed, sample);
  // Lowers the limit below the buffer's real size, so that 31 bytes (10 to 41) are one too many
  // and 30 (10 to 40) just fit.
  ed.clipboard.ClipboardSize = 30;
  Area(10, 41);
  ed.view.Pos = 3;
  CopyArea(ed);
  EXPECT_EQ(ed.clipboard.CutLen, -1) << "one byte more than the Clipboard holds";
  // A refused copy leaves Pos alone; the successful one below moves it to the area's end.
  EXPECT_EQ(ed.view.Pos, 3);
  Area(10, 40);
  CopyArea(ed);
  EXPECT_EQ(ed.clipboard.CutLen, 30);
  EXPECT_EQ(ed.view.Pos, 40);
  // Forgets the copy, so that the 30 found after the cut can only come from the cut itself.
  ed.clipboard.CutLen = -1;
  CutArea(ed);  // no question: nothing is waiting for an answer
  EXPECT_EQ(ed.clipboard.CutLen, 30);
  EXPECT_EQ(ClipboardBytes(ed, 30), Slice(sample, 10, 40));
  EXPECT_EQ(ed.sample.EditLen, 70);
  // The paste puts every byte of the cut back.
  PasteClipboard(ed);
  EXPECT_EQ(GetBytes(ed, 0, 100), sample);
}

// When the area does not fit in the Clipboard, the cut asks first. Only y in either case deletes;
// another key, ENTER or a mouse click leaves sample, marks and Pos as they were.
TEST_F(EditingTest, CutOfALargerAreaAsksAndDeletesOnlyOnYes) {
  struct Case {
    const char* answer;
    bool deleted;
  } cases[] = {
      {"key y", true}, {"key Y", true}, {"key n", false}, {"key ENTER", false}, {"mouse 300 100 1", false}};
  for (const Case& c : cases) {
    // Hides the fixture's wv, and ed below does the same, so each answer meets a fresh editor.
    HeadlessEditor wv;  // no /C switch: a Clipboard of 0 bytes
    ASSERT_FALSE(wv.Start());
    Editor& ed = wv.ed;
    const std::vector<uint8_t> sample = RandomBytes(100, 6);
    LoadBytes(ed, sample);
    ed.sample.AreaBegin = 20, ed.sample.AreaEnd = 30, ed.view.Pos = 50;
    CopyArea(ed);
    EXPECT_EQ(ed.clipboard.CutLen, -1) << c.answer;
    // The answer has to be queued before the call, because CutArea waits for it before it returns;
    // with no event left, the front end throws ScriptEnded.
    wv.Script(std::string(c.answer) + "\n");
    CutArea(ed);
    EXPECT_TRUE(wv.frontEnd.Finished()) << c.answer;
    // Even after y the Clipboard stays empty: the ten bytes are deleted, not kept for a paste.
    EXPECT_EQ(ed.clipboard.CutLen, -1) << c.answer;
    if (c.deleted) {
      EXPECT_EQ(ed.sample.EditLen, 90) << c.answer;
      EXPECT_EQ(GetBytes(ed, 0, 90), Concat({Slice(sample, 0, 20), Slice(sample, 30, 100)})) << c.answer;
      EXPECT_EQ(ed.view.Pos, 20) << c.answer;
      EXPECT_EQ(ed.sample.AreaBegin, -1) << c.answer;
    } else {
      EXPECT_EQ(ed.sample.EditLen, 100) << c.answer;
      EXPECT_EQ(GetBytes(ed, 0, 100), sample) << c.answer;
      EXPECT_EQ(ed.sample.AreaBegin, 20) << c.answer;
      EXPECT_EQ(ed.view.Pos, 50) << c.answer;
    }
  }
}

TEST_F(EditingTest, OneByteAreaCopiesPastesAndMixesThatByte) {
  const std::vector<uint8_t> sample = RandomBytes(100, 7);
  LoadBytes(ed, sample);
  ed.view.Pos = 42;
  // With no area, Mark begin gives the empty area 42 to 42, and Mark end then takes in the byte at
  // Pos, giving 42 to 43.
  MarkBegin(ed);
  MarkEnd(ed);
  CopyArea(ed);
  EXPECT_EQ(ed.clipboard.CutLen, 1);
  EXPECT_EQ(ed.clipboard.bytes[0], sample[42]);
  EXPECT_EQ(ed.view.Pos, 43);
  EXPECT_EQ(ed.sample.AreaBegin, 42);  // the area stays marked
  EXPECT_EQ(ed.sample.AreaEnd, 43);
  const int32_t freeBefore = ed.sample.EditFree;
  // The copy left Pos at 43, so the byte is inserted right behind its original.
  PasteClipboard(ed);
  EXPECT_EQ(GetBytes(ed, 0, 101), Concat({Slice(sample, 0, 43), {sample[42]}, Slice(sample, 43, 100)}));
  EXPECT_EQ(ed.sample.EditLen, 101);
  EXPECT_EQ(ed.sample.EditFree, freeBefore - 1);
  // Pos is still 43, so the Clipboard byte is mixed with its own pasted twin.
  MixClipboard(ed);
  const uint8_t x = sample[42];
  // Each signal is halved before the sum, and the shift rounds down: for x = 127 both halves are
  // -1 and the result is 126, not 127.
  EXPECT_EQ(FastReadByte(ed.sample, 43), uint8_t(((x - 128) >> 1) + ((x - 128) >> 1) + 128));
  EXPECT_EQ(ed.sample.EditLen, 101);
}

TEST_F(EditingTest, PasteInsertsTheClipboardAtPosAcrossAPageBoundary) {
  const std::vector<uint8_t> sample = RandomBytes(100000, 8);
  const std::vector<uint8_t> clip = RandomBytes(3000, 9);
  LoadBytes(ed, sample);
  Clip(clip);
  // The 3000 bytes inserted here run from 65000 to 68000, across the page end at 65536.
  ed.view.Pos = 65000;
  Area(10, 20);
  const int32_t freeBefore = ed.sample.EditFree;
  PasteClipboard(ed);
  EXPECT_EQ(ed.sample.EditLen, 103000);
  EXPECT_EQ(ed.sample.EditFree, freeBefore - 3000);
  EXPECT_EQ(GetBytes(ed, 0, 103000), Concat({Slice(sample, 0, 65000), clip, Slice(sample, 65000, 100000)}));
  // Pos stays at the start of the inserted bytes, and marks that lie before it keep their place.
  EXPECT_EQ(ed.view.Pos, 65000);
  EXPECT_EQ(ed.sample.AreaBegin, 10);
  EXPECT_EQ(ed.view.ViewBegin, 0);
}

// A paste needs CutLen bytes of room: 10 bytes are refused with 9 free and accepted with exactly
// 10.
TEST_F(EditingTest, PasteIsRefusedWithAnEmptyClipboardOrTooLittleRoom) {
  struct Case {
    int32_t cutLen, editFree;
    bool pasted;
  } cases[] = {{-1, 1000, false}, {10, 9, false}, {10, 5, false}, {10, 10, true}, {10, 11, true}};
  for (const Case& c : cases) {
    LoadBytes(ed, std::vector<uint8_t>(50, 77));
    ed.clipboard.CutLen = c.cutLen;
    std::memset(ed.clipboard.bytes, 1, 16);
    // Set after loading, so the test decides how much room the paste believes it has, whatever the
    // store really holds.
    ed.sample.EditFree = c.editFree;
    ed.view.Pos = 20;
    PasteClipboard(ed);
    EXPECT_EQ(ed.sample.EditLen, c.pasted ? 60 : 50) << c.cutLen << " " << c.editFree;
    EXPECT_EQ(ed.sample.EditFree, c.pasted ? c.editFree - 10 : c.editFree);
    // Byte 20 is the first one inserted if the paste ran, and otherwise the old 77.
    EXPECT_EQ(FastReadByte(ed.sample, 20), c.pasted ? 1 : 77);
  }
}

TEST_F(EditingTest, PasteWithThePointerPastTheEndInsertsAtTheEnd) {
  // Only 100 bytes would fit from this Pos, yet 1000 are pasted: with an empty sample they must go
  // to offset 0.
  ed.view.Pos = ed.sample.StoreCapacity - 100;
  ClearMemory(ed);  // keeps Pos
  Clip(RandomBytes(1000, 10));
  PasteClipboard(ed);
  EXPECT_EQ(ed.sample.EditLen, 1000);
  EXPECT_EQ(GetBytes(ed, 0, 1000), ClipboardBytes(ed, 1000));
  // After ClearMemory the length and the room add up to the capacity, and a paste keeps that sum.
  EXPECT_EQ(ed.sample.EditLen + ed.sample.EditFree, ed.sample.StoreCapacity);
}

// Each byte's distance from 128 is halved with a downward shift before adding. For 127 and 129 the
// halves are -1 and 0, giving 127; for 255 twice they are 63 each, giving 254. The sum therefore
// cannot leave the range of a byte.
TEST_F(EditingTest, MixHalvesBothSignals) {
  struct Case {
    uint8_t x, y, mixed;
  } cases[] = {{0, 0, 0}, {255, 255, 254}, {127, 129, 127}, {128, 200, 164}, {128, 128, 128}, {0, 255, 127}};
  std::vector<uint8_t> clip, sample, expected;
  for (const Case& c : cases) clip.push_back(c.x), sample.push_back(c.y), expected.push_back(c.mixed);
  LoadBytes(ed, sample);
  Clip(clip);
  ed.view.Pos = 0;
  MixClipboard(ed);
  EXPECT_EQ(GetBytes(ed, 0, int32_t(sample.size())), expected);
  EXPECT_EQ(ed.sample.EditLen, int32_t(sample.size()));
}

TEST_F(EditingTest, MixNearTheEndLengthensTheSampleAndTakesTheRoom) {
  LoadBytes(ed, std::vector<uint8_t>(100, 200));
  Clip(std::vector<uint8_t>(30, 100));
  ed.view.Pos = 90;
  const int32_t freeBefore = ed.sample.EditFree;
  MixClipboard(ed);
  EXPECT_EQ(ed.sample.EditLen, 120);
  // Ten of the 30 bytes fall on the existing sample, so only the 20 beyond its end use up room.
  EXPECT_EQ(ed.sample.EditFree, freeBefore - 20);
  // (100 - 128) >> 1 = -14; past the old end the store held silence.
  EXPECT_EQ(GetBytes(ed, 90, 30), Concat({std::vector<uint8_t>(10, 150), std::vector<uint8_t>(20, 114)}));
}

TEST_F(EditingTest, MixStopsAtTheEndOfTheStore) {
  const int32_t capacity = ed.sample.StoreCapacity;
  // Sets the counters directly instead of loading a full store; the bytes themselves are still the
  // silence from start-up.
  ed.sample.EditLen = capacity - 5;
  ed.sample.EditFree = 5;
  Clip(std::vector<uint8_t>(40, 0));
  // Of the 40 Clipboard bytes only ten fit before the capacity. Five of them lengthen the sample
  // and use the last room, and the other 30 are dropped.
  ed.view.Pos = capacity - 10;
  MixClipboard(ed);
  EXPECT_EQ(ed.sample.EditLen, capacity);
  EXPECT_EQ(ed.sample.EditFree, 0);
  EXPECT_EQ(GetBytes(ed, capacity - 10, 10), std::vector<uint8_t>(10, 64));
  // The bytes just past the capacity must still be silence, which shows that the mix did not run
  // over.
  EXPECT_EQ(GetBytes(ed, capacity, 16), std::vector<uint8_t>(16, 128));
}

TEST_F(EditingTest, ClearMemoryEmptiesTheSampleButKeepsPosAndClipboard) {
  LoadBytes(ed, RandomBytes(70000, 11));
  Area(5, 9);
  ed.view.Pos = 300, ed.clipboard.CutLen = 3, ed.sample.FileName = "drums.raw", ed.view.ViewBegin = 20;
  ClearMemory(ed);
  EXPECT_EQ(ed.sample.EditLen, 0);
  // Clearing returns the whole store to the room counter, unlike a cut, which returns nothing.
  EXPECT_EQ(ed.sample.EditFree, ed.sample.StoreCapacity);
  EXPECT_EQ(ed.view.ViewBegin, 0);
  EXPECT_LE(ed.view.ViewEnd, 0);
  EXPECT_EQ(ed.sample.AreaBegin, -1);
  EXPECT_EQ(ed.sample.AreaEnd, -1);
  EXPECT_EQ(ed.view.Pos, 300);
  EXPECT_EQ(ed.clipboard.CutLen, 3);
  EXPECT_EQ(ed.sample.FileName, "drums.raw");
  EXPECT_EQ(GetBytes(ed, 0, 70000), std::vector<uint8_t>(70000, 128));
}

// The command appends 10000 bytes of silence at the sample's end, but goes no further than 16
// bytes short of the capacity. From capacity - 9000 it therefore adds 8984 and leaves 16 free.
TEST_F(EditingTest, PasteEmptinessAddsSilenceWithinTheStore) {
  const int32_t capacity = ed.sample.StoreCapacity;
  struct Case {
    int32_t editLen, editFree;
    int32_t newLen, newFree;
  } cases[] = {
      {1000, capacity - 1000, 11000, capacity - 11000},
      {capacity - 9000, 9000, capacity - 16, 16},     // cut to 16 bytes short of the store
      {capacity - 20000, 5000, capacity - 10000, 0},  // the room counter stops at 0
      {capacity - 5, 5, capacity - 5, 5},             // within 16 bytes: the sample is not shortened
  };
  for (const Case& c : cases) {
    // Puts 7 into the last ten sample bytes and the store behind them, so that the silence written
    // can be told from what was there.
    FillBytes(ed.sample, c.editLen - 10, capacity, 7);
    ed.sample.EditLen = c.editLen, ed.sample.EditFree = c.editFree;
    PasteEmptiness(ed);
    EXPECT_EQ(ed.sample.EditLen, c.newLen) << c.editLen;
    EXPECT_EQ(ed.sample.EditFree, c.newFree) << c.editLen;
    EXPECT_EQ(GetBytes(ed, c.editLen - 10, 10), std::vector<uint8_t>(10, 7));
    EXPECT_EQ(GetBytes(ed, c.editLen, c.newLen - c.editLen),
              std::vector<uint8_t>(size_t(c.newLen - c.editLen), 128));
    // The byte at the new end is still 7, so the silence stops exactly there.
    EXPECT_EQ(FastReadByte(ed.sample, c.newLen), 7) << c.editLen;
  }
}

// Moves the end to Pos and clamps both marks to it. Shortening gives no room back: at Pos 600
// EditFree stays 1000. Lengthening to 1500 takes 500 of it, and to 2500 would take 1500, so the
// counter stops at 0.
TEST_F(EditingTest, RemarkEndOfFileSetsTheLengthToPos) {
  struct Case {
    int32_t pos, begin, end;
    int32_t newLen, newFree, newBegin, newEnd;
  } cases[] = {
      {600, 10, 20, 600, 1000, 10, 20},      // within the sample, area untouched
      {300, 200, 500, 300, 1000, 200, 300},  // the area end comes inside
      {100, 200, 500, 100, 1000, 100, 100},  // the whole area lies past the end
      {150, -1, -1, 150, 1000, -1, -1},
      {1500, -1, -1, 1500, 500, -1, -1},  // lengthened: the bytes added take room
      {2500, -1, -1, 2500, 0, -1, -1},
  };
  for (const Case& c : cases) {
    LoadBytes(ed, std::vector<uint8_t>(1000, 90));
    ed.sample.EditFree = 1000;
    Area(c.begin, c.end);
    ed.view.Pos = c.pos;
    RemarkEndOfFile(ed);
    EXPECT_EQ(ed.sample.EditLen, c.newLen) << c.pos;
    EXPECT_EQ(ed.sample.EditFree, c.newFree) << c.pos;
    EXPECT_EQ(ed.sample.AreaBegin, c.newBegin) << c.pos;
    EXPECT_EQ(ed.sample.AreaEnd, c.newEnd) << c.pos;
    EXPECT_EQ(FastReadByte(ed.sample, 999), 90) << "no byte is written";
  }
}

TEST_F(EditingTest, CutAfterRemarkingTheEndInsideTheAreaKeepsTheLengthPositive) {
  LoadBytes(ed, RandomBytes(1000, 12));
  // Remarking the end at 200 must shrink this area to 100 to 200. If its end stayed at 900, the
  // cut would subtract 800 from a length of 200.
  Area(100, 900);
  ed.clipboard.ClipboardSize = 1000;
  ed.view.Pos = 200;
  RemarkEndOfFile(ed);
  CutArea(ed);
  EXPECT_EQ(ed.sample.EditLen, 100);
  EXPECT_EQ(ed.clipboard.CutLen, 100);
}

TEST_F(EditingTest, MarkEndOnTheSamplesEndStaysInsideIt) {
  // There is no byte at Pos = Edit Len for Mark end to take in.
  const std::vector<uint8_t> sample = RandomBytes(100, 13);
  LoadBytes(ed, sample);
  ed.view.Pos = 90;
  MarkBegin(ed);
  ed.view.Pos = 100;
  // Pos + 1 would be 101; the mark has to stop at 100, or the cut would take ten sample bytes and
  // one from beyond them.
  MarkEnd(ed);
  ASSERT_EQ(ed.sample.AreaEnd, 100);
  CutArea(ed);
  EXPECT_EQ(ed.sample.EditLen, 90);
  EXPECT_EQ(GetBytes(ed, 0, 90), Slice(sample, 0, 90));
  EXPECT_EQ(ed.clipboard.CutLen, 10);
  EXPECT_EQ(ClipboardBytes(ed, 10), Slice(sample, 90, 100));
}

TEST(EditingOnEms, CutAndPasteBetweenExpandedPages) {
  HeadlessEditor wv({"/E", "/C8"});
  ASSERT_FALSE(wv.Start());
  Editor& ed = wv.ed;
  const int32_t length = 20 * 65536;
  const std::vector<uint8_t> sample = RandomBytes(size_t(length), 14);
  LoadBytes(ed, sample);
  const int32_t begin = 16 * 65536 - 100,
                end = 18 * 65536 + 100;  // conventional into EMS, over two EMS pages
  ed.sample.AreaBegin = begin, ed.sample.AreaEnd = end;
  // Exactly the area's 131272 bytes, so the cut fits and does not stop to ask.
  ed.clipboard.ClipboardSize = end - begin;
  CutArea(ed);
  const std::vector<uint8_t> cutOut = Concat({Slice(sample, 0, begin), Slice(sample, end, length)});
  // Stops the test here if the cut failed, since the check of the paste is built on cutOut.
  ASSERT_EQ(GetBytes(ed, 0, ed.sample.EditLen), cutOut);
  EXPECT_EQ(ClipboardBytes(ed, end - begin), Slice(sample, begin, end));
  // Lies inside the shortened sample, so the paste has to move a tail up across page ends before
  // it fills the gap.
  ed.view.Pos = 17 * 65536 + 5;
  PasteClipboard(ed);
  const int32_t at = 17 * 65536 + 5, cutLen = end - begin;
  EXPECT_EQ(
      GetBytes(ed, 0, ed.sample.EditLen),
      Concat({Slice(cutOut, 0, at), Slice(sample, begin, begin + cutLen), Slice(cutOut, at, cutOut.size())}));
}

}  // namespace
}  // namespace wv
