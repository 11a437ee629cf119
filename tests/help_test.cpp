/*
 * Checks the help pages first as strings of fixed-width rows, then on the screen of a headless
 * editor driven by scripted key and mouse events. A page is examined while still open by letting
 * its script run dry: the page's wait then throws ScriptEnded out of the help call and leaves the
 * picture as it was. With a closing event in the script the call returns instead, and the redrawn
 * screen can be examined. The last two tests go through the main loop, so they also show which
 * events the page takes and which ones reach the loop.
 */
#include "shell/help.h"

#include <gtest/gtest.h>

#include "tests/editor_fixture.h"
#include "tests/sample_bytes.h"
#include "ui/screen.h"

namespace wv {
namespace {

using testing::HeadlessEditor;
using testing::ScriptEnded;

// Rows count from 1 and take 79 bytes each, so row 2 starts at byte 79; the closing line feed is
// left out of the result.
std::string Row(const std::string& page, int row) { return page.substr(size_t(row - 1) * 79, 78); }

TEST(HelpPages, AreFortyOneRowsOfSeventyEightCharactersEachEndedByALineFeed) {
  for (const int page : {1, 2, kNewKeysPage}) {
    const std::string text = HelpPageText(page);
    // The size has to hold before the rows are indexed: row 41 ends at byte 41 * 79 - 1 = 3238,
    // and a shorter text would be read past its end.
    ASSERT_EQ(text.size(), 41u * 79) << page;
    for (int r = 1; r <= 41; ++r) {
      EXPECT_EQ(text[size_t(r) * 79 - 1], '\n') << page << " " << r;
      EXPECT_EQ(Row(text, r).find('\n'), std::string::npos) << page << " " << r;
    }
  }
}

TEST(HelpPages, RowsReadAsWrittenWithTheirOwnSpelling) {
  struct Case {
    int page, row;
    const char* text;
  } cases[] = {
      {1, 1, "Quick Keyhelp:                          (F1 for more help, other key to exit)"},
      {1, 2, ""},
      {1, 9, "m    = unmark area                               +/-  = playing speed+-1000Hz"},
      {1, 11, "ENTER= mix pastepoard"},
      {1, 17, "INS  = paste area (max 100K)                     CTRL-R = Reset SoundBlaster"},
      {1, 19, "z    = zoom area                                 Obsolote keyboard commands:"},
      {1, 31, "Execute (on dos prompt) WV /? to get information about command line switches."},
      {1, 39, "Remark that VOXKIT files must be UNPACKED."},
      {1, 41, ""},
      {2, 1, "Help:                                                           (key to exit)"},
      {2, 6, "This help, and the program itself will be gratly enhanced in the field of"},
      {2, 15, "The saved files are compatible with Riffwright sample files."},
      {2, 18, "for paste etc doesn't alter view/zoom values."},
      {2, 19, ""},
      {2, 41, ""},
      {kNewKeysPage, 1, "New keys:                                                       (key to exit)"},
      {kNewKeysPage, 5, "S      = resample the whole sample to a new rate (1000-60000 Hz)"},
  };
  for (const Case& c : cases) {
    // The table leaves out trailing blanks, so each text is filled up to the full row before
    // comparing; an empty one stands for 78 spaces.
    std::string padded = c.text;
    padded.resize(78, ' ');
    EXPECT_EQ(Row(HelpPageText(c.page), c.row), padded) << c.page << " " << c.row;
  }
}

// The desktop's ways in are on the new keys' page, each on a row of its own.
TEST(HelpPages, TheNewKeysPageTellsTheDesktopsWaysIn) {
  const std::string page = HelpPageText(kNewKeysPage);
  // A leading line feed ties a text to the start of a row. The others may stand at any column, but
  // not run over a row's end, where a line feed would break the match.
  for (const char* text :
       {"\nCTRL-S = save the whole sample under its file name", "\nCTRL-O = load a file", "Alt+Enter",
        "mouse wheel", "dropped onto the window", "A * before the name", "~/.local/state/wavecarver/"})
    EXPECT_NE(page.find(text), std::string::npos) << text;
}

class Help : public ::testing::Test {
 protected:
  void SetUp() override {
    // A true result is a fatal failure here, and googletest then skips the test body.
    ASSERT_FALSE(wv.Start());
    wv.ed.firstEvent = false;
  }
  // Shows the help and leaves it on screen where the events run out.
  void HelpUntilScriptEnds(const std::string& events) {
    wv.Script(events);
    // The exception proves that the page was still waiting when the events ran out; a help call
    // that returned would fail here.
    EXPECT_THROW(ShowHelp(wv.ed), ScriptEnded);
  }
  void ExpectPageOnScreen(int page) {
    const std::string text = HelpPageText(page);
    // Blank rows are compared too, so anything left over from the screen beneath the page shows up
    // as a difference.
    for (int r = 1; r <= 41; ++r)
      EXPECT_EQ(wv.TextAt(1, r, 78, TextNormal), Row(text, r)) << page << " " << r;
  }
  HeadlessEditor wv;
};

TEST_F(Help, FirstPageFillsARaisedBoxFromRowOne) {
  HelpUntilScriptEnds("");
  ExpectPageOnScreen(1);
  // Cells are 8 pixels wide, so columns 1 to 78 cover x 8 to 631, and the edges at x 6 and 633 lie
  // just outside the text.
  EXPECT_EQ(wv.Pixel(6, 100), kWhite);       // lit left edge
  EXPECT_EQ(wv.Pixel(100, 6), kWhite);       // lit top edge
  EXPECT_EQ(wv.Pixel(633, 100), kDarkGrey);  // shaded right edge
  EXPECT_EQ(wv.Pixel(100, 345), kDarkGrey);  // shaded bottom edge, under row 42
  EXPECT_EQ(wv.Pixel(100, 340), kLightGrey);
}

TEST_F(Help, F1OnTheFirstPageShowsTheSecond) {
  HelpUntilScriptEnds("key F1\n");
  ExpectPageOnScreen(2);
}

TEST_F(Help, F2ShowsTheNewKeysAndAnyEventClosesThem) {
  wv.Script("");
  EXPECT_THROW(ShowNewKeysHelp(wv.ed), ScriptEnded);
  ExpectPageOnScreen(kNewKeysPage);
  EXPECT_EQ(wv.TextAt(1, 3, 6, TextNormal), "CTRL-Z");
  // The second call gets a key, so it must return normally; a ScriptEnded from it would fail the
  // test.
  wv.Script("key x\n");
  ShowNewKeysHelp(wv.ed);
  EXPECT_EQ(wv.Pixel(100, 112), kRed) << "the waveform band is back";
}

TEST_F(Help, PointerShowsOnTheFirstPageOnlyAndComesBackAfter) {
  std::vector<bool> visible;
  // This runs at the moment the events run out, with the page still open. It has to throw
  // ScriptEnded itself, because HelpUntilScriptEnds expects that exception.
  wv.frontEnd.onScriptEnd = [&] {
    visible.push_back(wv.machine.mouse.PointerVisible());
    throw ScriptEnded();
  };
  HelpUntilScriptEnds("");
  HelpUntilScriptEnds("key F1\n");
  EXPECT_EQ(visible, (std::vector<bool>{true, false}));
  // The second page had the pointer hidden and was left by the exception, so the pointer must come
  // back on that way out as well as on a normal return.
  EXPECT_TRUE(wv.machine.mouse.PointerVisible());
}

TEST_F(Help, ClosingRedrawsTheWholeScreen) {
  wv.Script("key x\n");
  ShowHelp(wv.ed);
  // All four points lie inside the box the page covered, so each shows its colour again only if
  // that part was redrawn.
  EXPECT_EQ(wv.Pixel(100, 9), kDarkGrey);  // title underline
  EXPECT_EQ(wv.Pixel(100, 13), kBlack);    // gap above the waveform band
  EXPECT_EQ(wv.Pixel(100, 112), kRed);     // the band's centre line
  EXPECT_EQ(wv.Pixel(100, 215), kWhite);   // panel edge
}

// A key queued behind r cuts its redraw short; F1 or F2 then shows its page,
// and the page's wait does not finish that redraw over it.
TEST_F(Help, APageStaysWholeOverARedrawThatAQueuedKeyCutShort) {
  struct Case {
    const char* events;
    int page;
  } cases[] = {{"key r\nkey F1\n", 1}, {"key r\nkey F2\n", kNewKeysPage}};
  testing::LoadBytes(wv.ed, testing::RandomBytes(100000, 5));
  // Both cases share one editor, so the second starts from the screen on which the first left its
  // page.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    wv.RunScript(c.events);
    ExpectPageOnScreen(c.page);
  }
}

// The closing event is used up: a Q after it reaches the main loop and quits,
// a Q that only closes the help does not.
TEST(HelpClosing, EventsThatCloseAPageAndThoseThatDoNot) {
  struct Case {
    const char* name;
    const char* events;
    // True when the Q at the end of the script is still unread after the help closes. In "move
    // without button" the page ignores the move and Q closes it, so nothing is left to quit with;
    // in "F1 on page 2" the three F1 open, turn and close, and Q quits.
    bool quits;
  } cases[] = {
      {"key on page 1", "key F1\nkey x\nkey Q\n", true},
      {"ESC on page 1", "key F1\nkey ESC\nkey Q\n", true},
      {"press on page 1", "key F1\nmouse 300 300 1\nmouse 300 300 0\nkey Q\n", true},
      {"release on page 1", "mouse 300 300 1\nkey F1\nmouse 300 300 0\nkey Q\n", true},
      {"held move on page 1", "mouse 300 300 1\nkey F1\nmouse 310 300 1\nmouse 310 300 0\nkey Q\n", true},
      {"move without button", "key F1\nmouse 310 300 0\nkey Q\n", false},
      {"F1 on page 2", "key F1\nkey F1\nkey F1\nkey Q\n", true},
      {"key on page 2", "key F1\nkey F1\nkey x\nkey Q\n", true},
      {"press on page 2", "key F1\nkey F1\nmouse 300 300 1\nmouse 300 300 0\nkey Q\n", true},
      {"Q closes the help only", "key F1\nkey Q\n", false},
      {"Q closes the new keys' page only", "key F2\nkey Q\n", false},
      {"key on the new keys' page", "key F2\nkey x\nkey Q\n", true},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh editor, or a QuitRequested set by one would be seen by the next.
    HeadlessEditor run;
    ASSERT_FALSE(run.Start());
    run.RunScript(c.events);
    EXPECT_EQ(bool(run.ed.QuitRequested), c.quits) << c.name;
  }
}

}  // namespace
}  // namespace wv
