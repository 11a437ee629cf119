/*
 * Checks the message box, the number prompt and the text block by reading back pixels, cells and
 * the cursor of a headless editor. The prompt takes its keys from a script, which must be set
 * before PromptNumber is called. Prompt and status panel share one number text, and text blocks
 * start at the screen's cursor, so both depend on state left by earlier calls.
 */
#include "ui/message_box.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/editor_fixture.h"
#include "ui/status_panel.h"

namespace wv {
namespace {

using testing::HeadlessEditor;

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(wv.Start());
    // Paints the whole screen first, so boxes are drawn over a known picture.
    RefreshScreen(ed.ui, kRefreshAll);
  }
  // A raised box around cells c1..c2 of rows r1..r2: lit left and top edges,
  // shaded right and bottom ones, light grey inside.
  void ExpectBox(int c1, int r1, int c2, int r2, bool raised) {
    // Outer pixels of the cells: cells 36 to 44 of row 14 span x 288 to 359 and y 112 to 119.
    const int x1 = 8 * c1, y1 = 8 * r1, x2 = 8 * c2 + 7, y2 = 8 * r2 + 7;
    // A sunken box is the same frame with its light and dark edges exchanged.
    const uint8_t lit = raised ? kWhite : kDarkGrey, shaded = raised ? kDarkGrey : kWhite;
    // The frame is two pixels thick, at distances 2 and 3 from the cells. Distance 1 is a gap, and
    // at distance 4 the frame's colour must have ended.
    for (int d : {2, 3}) {
      EXPECT_EQ(wv.Pixel(x1 - d, y1), lit) << c1;
      EXPECT_EQ(wv.Pixel(x1, y1 - d), lit) << c1;
      EXPECT_EQ(wv.Pixel(x2 + d, y2), shaded) << c2;
      EXPECT_EQ(wv.Pixel(x2, y2 + d), shaded) << c2;
    }
    EXPECT_EQ(wv.Pixel(x1 - 1, y1 - 1), raised ? kLightGrey : kBlack);
    EXPECT_EQ(wv.Pixel(x2 + 1, y2 + 1), raised ? kLightGrey : kBlack);
    EXPECT_NE(wv.Pixel(x1 - 4, y1), lit) << "nothing left of the box's frame";
    EXPECT_NE(wv.Pixel(x2 + 4, y2), shaded) << "nothing right of the box's frame";
  }

  HeadlessEditor wv;
  // Must stay below wv, since members are initialised in order of declaration and this one refers
  // into it.
  Editor& ed = wv.ed;
};

TEST_F(MessageBoxTest, MessageIsCentredOnRowFourteen) {
  // The box runs from 40 - length / 2 to 40 + length / 2: 14 characters give 33 to 47, which is 15
  // cells and hence one blank.
  struct Case {
    const char* text;
    int first, last;
  } cases[] = {{"Saving...", 36, 44}, {"Please wait...", 33, 47}, {"X", 40, 40}};
  for (const Case& c : cases) {
    // Redraws the band under the previous message, so a wider old box cannot disturb the next
    // check.
    RefreshScreen(ed.ui, kRefreshWaveform);
    ShowMessage(ed.ui, c.text);
    ExpectBox(c.first, 14, c.last, 14, true);
    const std::string text = c.text;
    // Odd lengths fill the box; even ones leave a blank cell at the right.
    const std::string shown = text + std::string(size_t(c.last - c.first + 1) - text.size(), ' ');
    EXPECT_EQ(wv.TextAt(c.first, 14, c.last - c.first + 1, TextNormal), shown);
  }
}

TEST_F(MessageBoxTest, MessageHidesTheMousePointerOnlyWhileDrawing) {
  ASSERT_TRUE(wv.machine.mouse.PointerVisible());
  ShowMessage(ed.ui, "Loading...");
  // Hides are counted, so a hide without its matching show would leave the pointer off here.
  EXPECT_TRUE(wv.machine.mouse.PointerVisible());
}

TEST_F(MessageBoxTest, PromptDrawsItsBoxAndFieldAndShowsTheTypedText) {
  wv.Script("text 123\nkey ENTER\n");
  EXPECT_EQ(PromptNumber(ed.ui, "New speed: "), 123);
  // The label fills columns 35 to 45, column 46 is blank, and the sunken field takes 47 to 55.
  ExpectBox(35, 13, 56, 15, true);
  ExpectBox(47, 14, 55, 14, false);
  EXPECT_EQ(wv.TextAt(35, 14, 11, TextNormal), "New speed: ");
  EXPECT_EQ(wv.TextAt(47, 14, 9, TextInverse), "123      ");
  EXPECT_TRUE(wv.machine.mouse.PointerVisible());
}

TEST_F(MessageBoxTest, PromptEditingKeys) {
  // Typing inserts at the cursor: 123, HOME, RIGHT, 9 gives 1923. A full field refuses further
  // characters, even in the middle. The number is read up to the first character that does not
  // fit, so 12ab is 12 and ab is 0, while ESC cancels whatever was typed.
  struct Case {
    const char* script;
    int32_t value;
  } cases[] = {
      {"text 123\nkey HOME\nkey DEL\nkey ENTER\n", 23},
      {"text 123\nkey LEFT\nkey BACKSPACE\nkey ENTER\n", 13},
      {"text -5\nkey ENTER\n", -5},
      {"key ESC\n", kPromptCancelled},
      {"text 42\nkey ESC\n", kPromptCancelled},
      {"key ENTER\n", 0},
      {"text 12ab\nkey ENTER\n", 12},
      {"text ab\nkey ENTER\n", 0},
      {"text   +7\nkey ENTER\n", 7},
      {"text 123\nkey HOME\nkey RIGHT\ntext 9\nkey ENTER\n", 1923},
      {"text 12\nkey HOME\nkey END\ntext 3\nkey ENTER\n", 123},
      {"key BACKSPACE\nkey DEL\nkey LEFT\nkey RIGHT\ntext 8\nkey ENTER\n", 8},
      {"text 12\nkey RIGHT\nkey RIGHT\ntext 3\nkey ENTER\n", 123},
      {"text 5\nkey HOME\nkey BACKSPACE\nkey ENTER\n", 5},
      {"text 5\nkey END\nkey DEL\nkey ENTER\n", 5},
      {"text 123456789\nkey ENTER\n", 12345678},  // the field holds 8 characters
      {"text 12345678\nkey HOME\ntext 9\nkey ENTER\n", 12345678},
      {"text 1\nmouse 300 100 1\nmouse 310 100 1\nmouse 310 100 0\nkey F1\nkey UP\ntext 2\nkey ENTER\n", 12},
  };
  for (const Case& c : cases) {
    wv.Script(c.script);
    EXPECT_EQ(PromptNumber(ed.ui, "New position (in bytes): "), c.value) << c.script;
  }
}

TEST_F(MessageBoxTest, PromptUsesTheSharedNumberText) {
  wv.Script("text 77x\nkey ENTER\n");
  EXPECT_EQ(PromptNumber(ed.ui, "New speed: "), 77);
  // The text keeps what was typed, x included, until a refresh of the position overwrites it.
  EXPECT_EQ(ed.screen.NumberText, "77x");
  RefreshScreen(ed.ui, kRefreshPos);
  EXPECT_EQ(ed.screen.NumberText, std::to_string(ed.view.Pos));
}

TEST_F(MessageBoxTest, TextBlockStartsEachLineAtTheRememberedColumn) {
  // The end is where the next character would go: from column 5, row 3, the two lines ab and cd
  // end at column 7, row 4.
  struct Case {
    std::string text;
    std::vector<std::string> rows;  // from row 3, column 5
    TextCursor end;
  } cases[] = {
      {"ab\ncd", {"ab", "cd"}, {7, 4}},
      {"ab\ncd\n", {"ab", "cd"}, {5, 5}},  // the empty last line moves the cursor
      {"", {}, {5, 3}},
      {"\n\nx", {"", "", "x"}, {6, 5}},
  };
  for (const Case& c : cases) {
    RefreshScreen(ed.ui, kRefreshAll);
    ed.screen.cursor = {5, 3};
    PutTextBlock(ed.ui, c.text);
    // Three cells are read per row, so an expected row may not be longer than that.
    for (size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(wv.TextAt(5, 3 + int(i), 3, TextNormal).substr(0, c.rows[i].size()), c.rows[i]) << c.text;
    EXPECT_EQ(ed.screen.cursor.column, c.end.column) << c.text;
    EXPECT_EQ(ed.screen.cursor.row, c.end.row) << c.text;
  }
}

TEST_F(MessageBoxTest, TextBlockLineShowsAtMostEightyCharacters) {
  ed.screen.cursor = {0, 3};
  // The five characters past column 80 are dropped, not wrapped, so C lands in row 4.
  PutTextBlock(ed.ui, std::string(85, 'B') + "\nC");
  EXPECT_EQ(wv.TextAt(0, 3, 80, TextNormal), std::string(80, 'B'));
  EXPECT_EQ(wv.TextAt(0, 4, 1, TextNormal), "C");
  EXPECT_EQ(wv.TextAt(1, 4, 5, TextInverse), "     ") << "the band's black cells stay untouched";
}

}  // namespace
}  // namespace wv
