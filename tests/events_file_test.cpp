/*
 * Feeds short event scripts to ParseEventsText and checks what comes back: either a list of timed
 * events with an empty error, or an error naming the line at fault. Most tests look only at that
 * result, so they assert on the error or the event count before they index the list. The last two
 * run the whole program through RunWv in a scratch directory, where the parsed times and paths
 * show in the files left behind.
 */
#include "frontends/script/events_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "machine/timer.h"
#include "tests/run_wv.h"

namespace wv {
namespace {

TEST(EventsFile, LinesBecomeEventsAtTheirEmulatedTimes) {
  // Waits make no event themselves; they move the time given to whatever follows. After "wait 250"
  // events stand at 250000 microseconds, and the two waits of 5 add up to 260000. Of these 14
  // lines, the comment and the three waits yield nothing and "text a b" yields three keys, blank
  // included, hence 12 events.
  const ParsedScript script = ParseEventsText(
      "# a comment line\n"
      "key a   # and a comment after an event\n"
      "key #\n"
      "key ESC\n"
      "wait 250\n"
      "text a b\n"
      "mouse 639 479 3\n"
      "wait 5\n"
      "wait 5\n"
      "state s.json\n"
      "screenshot shot.png\n"
      "drop a b.raw\n"
      "wheel up\n"
      "wheel down\n");
  ASSERT_EQ(script.error, "");
  struct Expected {
    ScriptEvent::Kind kind;
    uint64_t at;
    uint8_t ascii;
  } expected[] = {
      {ScriptEvent::Key, 0, 'a'},      {ScriptEvent::Key, 0, '#'},      {ScriptEvent::Key, 0, 27},
      {ScriptEvent::Key, 250000, 'a'}, {ScriptEvent::Key, 250000, ' '}, {ScriptEvent::Key, 250000, 'b'},
      {ScriptEvent::Mouse, 250000, 0}, {ScriptEvent::State, 260000, 0}, {ScriptEvent::Screenshot, 260000, 0},
      {ScriptEvent::Drop, 260000, 0},  {ScriptEvent::Wheel, 260000, 0}, {ScriptEvent::Wheel, 260000, 0}};
  ASSERT_EQ(script.events.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(script.events[i].kind, expected[i].kind) << i;
    EXPECT_EQ(script.events[i].atMicros, expected[i].at) << i;
    // The zeros in the table's last column are only fillers for events that carry no key.
    if (expected[i].kind == ScriptEvent::Key) {
      EXPECT_EQ(script.events[i].key.ascii, expected[i].ascii) << i;
    }
  }
  EXPECT_EQ(script.events[6].x, 639);
  EXPECT_EQ(script.events[6].y, 479);
  EXPECT_EQ(script.events[6].buttons, 3);
  // Named from the directory the script was read in, which the file dialogs
  // may leave for another.
  EXPECT_EQ(script.events[7].path, (std::filesystem::current_path() / "s.json").string());
  // A desktop drops whole paths.
  EXPECT_EQ(script.events[9].path, (std::filesystem::current_path() / "a b.raw").string());
  EXPECT_EQ(script.events[10].notches, 1);
  EXPECT_EQ(script.events[11].notches, -1);
}

// Beyond ASCII, text and keys type what a national keyboard types: the
// character's code page 437 code, with no key's scan code.
TEST(EventsFile, CharactersOfThePcsSetAreTypedAsTheirCodes) {
  // The literal is split after \xa7 because a hex escape takes in every hex digit that follows,
  // and the "a" would become part of it.
  const ParsedScript script = ParseEventsText(
      "text \xc3\xa9\xc2\xa7"  // é §
      "a\n"
      "key \xc3\x9f\n");  // ß
  ASSERT_EQ(script.error, "");
  // Only the plain 'a' has a scan code, 30; the other three carry 0.
  const BiosKey expected[] = {{0x82, 0}, {0x15, 0}, {'a', 30}, {0xE1, 0}};
  ASSERT_EQ(script.events.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(script.events[i].key.ascii, expected[i].ascii) << i;
    EXPECT_EQ(script.events[i].key.scan, expected[i].scan) << i;
  }
}

TEST(EventsFile, ATrailingWaitKeepsTheScriptGoingUntilItRunsOut) {
  // No event follows the wait to carry its time, so an End event holds it: 2000 ms gives 2000000
  // microseconds. Without the wait there is no End, just the one key.
  const ParsedScript script = ParseEventsText("key w\nwait 2000\n");
  ASSERT_EQ(script.events.size(), 2u);
  EXPECT_EQ(script.events[1].kind, ScriptEvent::End);
  EXPECT_EQ(script.events[1].atMicros, 2000000u);
  EXPECT_EQ(ParseEventsText("key w\n").events.size(), 1u);
}

TEST(EventsFile, MalformedLinesAreNamedByNumber) {
  struct Case {
    const char* text;
    const char* line;
  } cases[] = {{"key\n", "line 1"},           {"key Q\nkey NOSUCHKEY\n", "line 2"},
               {"\n\nmouse 1 2\n", "line 3"}, {"mouse 640 0 0\n", "line 1"},
               {"mouse 0 0 4\n", "line 1"},   {"mouse 0 0 1 9\n", "line 1"},
               {"wait -1\n", "line 1"},       {"wait soon\n", "line 1"},
               {"screenshot\n", "line 1"},    {"drop\n", "line 1"},
               {"wheel\n", "line 1"},         {"wheel left\n", "line 1"},
               {"jump 3\n", "line 1"},        {"text 5 \xe2\x82\xac\n", "line 1"},
               {"text a\xff\n", "line 1"},    {"key \xe2\x82\xac\n", "line 1"}};
  for (const Case& c : cases) {
    const ParsedScript script = ParseEventsText(c.text);
    EXPECT_NE(script.error.find(c.line), std::string::npos) << c.text << " gave: " << script.error;
  }
}

TEST(EventsFile, AHashStartsACommentOnlyAtTheStartOfALineOrAfterABlank) {
  const struct {
    const char* text;
    const char* pathEnd;  // of the one snapshot event
  } cases[] = {{"screenshot a#b.png\n", "/a#b.png"},
               {"state x#y.json  # the state\n", "/x#y.json"},
               {"state #1.json\n", "/state"},  // "state" alone: a file name is missing
               {"\t# all comment\nstate s.json\t# tab before\n", "/s.json"}};
  for (const auto& c : cases) {
    const ParsedScript script = ParseEventsText(c.text);
    // This value marks the case that must fail: the hash after the blank starts a comment, which
    // leaves "state" without its file name.
    if (std::string(c.pathEnd) == "/state") {
      EXPECT_NE(script.error.find("expected a file name"), std::string::npos) << c.text;
      continue;
    }
    ASSERT_EQ(script.error, "") << c.text;
    ASSERT_EQ(script.events.size(), 1u) << c.text;
    const std::string& path = script.events[0].path;
    // Paths come back absolute, so only the tail is compared.
    EXPECT_EQ(path.substr(path.size() - std::strlen(c.pathEnd)), c.pathEnd) << c.text;
  }
}

TEST(EventsFile, LinesAndWaitsHaveBounds) {
  constexpr size_t kLineLimit = 64 * 1024;
  // "text " takes 5 bytes, which makes this line exactly 65536 long without its newline; the extra
  // x below goes one over.
  const std::string longest = "text " + std::string(kLineLimit - 5, 'x');
  EXPECT_EQ(ParseEventsText("key a\n" + longest + "\n").error, "");
  const ParsedScript tooLong = ParseEventsText("key a\n" + longest + "x\n");
  EXPECT_NE(tooLong.error.find("line 2: line longer than 64 KB"), std::string::npos)
      << tooLong.error.substr(0, 200);
  EXPECT_LT(tooLong.error.size(), 200u);  // the message quotes only the line's start

  constexpr long long kYearMillis = 365LL * 24 * 60 * 60 * 1000;
  EXPECT_EQ(ParseEventsText("wait " + std::to_string(kYearMillis) + "\n").error, "");
  EXPECT_NE(
      ParseEventsText("wait " + std::to_string(kYearMillis + 1) + "\n").error.find("wait longer than a year"),
      std::string::npos);
  // Years on years: the script ends before the clock could overflow.
  std::string years;
  // Each wait is allowed by itself, so only their sum can be refused. 40000 years are about
  // 1.26e18 microseconds, which still fits in 64 bits: the error must come from a check, not from
  // a wrapped total.
  for (int i = 0; i < 40000; ++i) years += "wait " + std::to_string(kYearMillis) + "\n";
  EXPECT_NE(ParseEventsText(years).error.find("longer than the clock can count"), std::string::npos);
}

TEST(EventsFile, StateFilesLandWhereTheProgramStartedWhateverTheDialogsDid) {
  testing::ScratchDirectory dir;
  std::filesystem::create_directory(dir / "sub");
  // Entering "sub" in the load dialog moves the program there before the state line runs, so a
  // path resolved only at that moment would land in the subdirectory.
  const auto run = testing::RunWv(dir, {}, "key l\ntext sub\nkey ENTER\nkey ESC\nstate s.json\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_TRUE(std::filesystem::exists(dir / "s.json"));
  EXPECT_FALSE(std::filesystem::exists(dir / "sub" / "s.json"));
}

TEST(EventsFile, SoundRunsLastUntilATrailingWaitRunsOut) {
  testing::ScratchDirectory dir;
  dir.WriteFile("long.raw", std::string(60000, '\x90'));
  // At about 13112 bytes a second the 60000 bytes last some 4.6 seconds, longer than the wait, so
  // it is the script's end and not the sample's that sets the log's length.
  const auto run =
      testing::RunWv(dir, {"--device-log", "device.log", "/X1", "long.raw"}, "key k\nkey w\nwait 2000\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  // Speed 13000: divisor 91, kTimerClockHz / 91 ticks a second, one byte each.
  const double seconds =
      double(std::filesystem::file_size(dir / "device.log")) / (double(kTimerClockHz) / 91);
  EXPECT_NEAR(seconds, 2.0, 0.01);
}

}  // namespace
}  // namespace wv
