/*
 * Checks what the command line does to a starting editor: first the switch lookup by itself, then
 * whole editors started with different switches, whose console text, video mode and start values
 * are read back. An editor gets its arguments when it is built and acts on them in Start, so every
 * set of arguments has an editor of its own.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include "tests/editor_fixture.h"

namespace wv {
namespace {

using testing::HeadlessEditor;

// The result is the argument's index in argv, so 0, the program's own place, means not found. An
// argument may go on past the name but not stop short of it: /C10 is found for C1, /X is not found
// for X1.
TEST(FindSwitch, MatchesPrefixIgnoringCaseAndSkipsDashArguments) {
  struct Case {
    std::vector<const char*> argv;
    const char* name;
    int16_t expected;
  } cases[] = {
      {{"wv", "/S"}, "S", 1},
      {{"wv", "/s"}, "S", 1},
      {{"wv", "/SB"}, "S", 1},
      {{"wv", "/C10"}, "C1", 1},
      {{"wv", "-S"}, "S", 0},
      {{"wv", "S"}, "S", 0},
      {{"wv", "x", "/c1", "/C8"}, "C1", 2},
      {{"wv", "x", "/c1", "/C8"}, "C8", 3},
      {{"wv", "/"}, "S", 0},
      {{"wv", "/X"}, "X1", 0},
      {{"wv", "?"}, "?", 0},
      {{"wv", "/h"}, "H", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindSwitch(int(c.argv.size()), c.argv.data(), c.name), c.expected)
        << c.argv.back() << " for " << c.name;
}

TEST(StartUp, UsageRequestPrintsTheTextAndLeavesTheScreenInTextMode) {
  for (const char* request : {"/?", "/h", "/H"}) {
    HeadlessEditor wv(std::vector<std::string>{request});
    EXPECT_EQ(wv.Start(), 0);
    EXPECT_EQ(wv.Console(), kUsageText);
    EXPECT_EQ(wv.machine.video.Mode(), kTextMode);
  }
}

// The digit counts blocks of 65536 bytes, so /C8 gives 8 * 65536 = 524288. Digits outside 1 to 8
// leave the size at 0, as no switch does.
TEST(StartUp, ClipboardSwitchesTakeTheFirstOfC1ToC8) {
  struct Case {
    std::vector<std::string> args;
    int32_t size;
  } cases[] = {{{}, 0}, {{"/c1", "/C8"}, 65536}, {{"/C8"}, 524288}, {{"/C9"}, 0}, {{"/C0"}, 0}};
  for (const Case& c : cases) {
    HeadlessEditor wv(c.args);
    ASSERT_FALSE(wv.Start());
    EXPECT_EQ(wv.ed.clipboard.ClipboardSize, c.size);
  }
}

// With both switches given, Sound Blaster wins: /S with /X1 gives 3, not the 0 of /X1 alone.
TEST(StartUp, OutputDeviceFollowsSoundBlasterThenCovoxSwitch) {
  struct Case {
    std::vector<std::string> args;
    int16_t device;
  } cases[] = {{{}, 1}, {{"/X1"}, 0}, {{"/SB"}, 3}, {{"/S", "/X1"}, 3}};
  for (const Case& c : cases) {
    HeadlessEditor wv(c.args);
    ASSERT_FALSE(wv.Start());
    EXPECT_EQ(wv.ed.play.OutputDevice, c.device);
  }
}

TEST(StartUp, PrintsItsProgressAndGivesTheStartValues) {
  HeadlessEditor wv({"-ignored"});
  ASSERT_FALSE(wv.Start());
  const std::string console = wv.Console();
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix
  // and leaves the segment number after it open.
  EXPECT_EQ(console.rfind("\n\nAllocating free conventional memory...\nSegment: ", 0), 0u) << console;
  EXPECT_NE(
      console.find("Resetting free memory... (amount: 1048560 bytes)\nTable Setup...\nAll systems okay.\n"),
      std::string::npos);
  EXPECT_EQ(wv.ed.sample.StoreCapacity, 16 * 65536 - 16);
  EXPECT_EQ(wv.ed.sample.EditFree, wv.ed.sample.StoreCapacity);
  EXPECT_EQ(wv.ed.sample.FileName, "noname");
  EXPECT_EQ(wv.ed.sample.Speed, 13000);
  EXPECT_EQ(wv.ed.sample.AreaBegin, -1);
  EXPECT_EQ(wv.ed.sample.AreaEnd, -1);
  EXPECT_EQ(wv.ed.clipboard.CutLen, -1);
  EXPECT_EQ(wv.ed.play.Loop, 1);
  EXPECT_EQ(wv.machine.video.Mode(), kEgaMode);
}

TEST(StartUp, QuitEndsTheMainLoop) {
  HeadlessEditor wv;
  ASSERT_FALSE(wv.Start());
  wv.RunScript("key q\nkey Q\n");
  EXPECT_TRUE(wv.ed.QuitRequested);
  EXPECT_TRUE(wv.frontEnd.Finished());
}

}  // namespace
}  // namespace wv
