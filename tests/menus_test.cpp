/*
 * Drives the pull-down menus with scripted keys and mouse events and checks the choice returned,
 * the screen and the resulting command. RunMenu returns 100 * menu + item, which MenuCodeToCommand
 * turns into a command. The fixture opens a menu either as if by ESC or by a press on the title
 * bar, and the two ways differ in wrapping and in what an empty choice returns. Tests of the
 * picture let the script run out, so that the menu is still open when the pixels are read. The
 * later tests go through the main loop, so opening, choosing and acting are covered together.
 */
#include "ui/menus.h"

#include <gtest/gtest.h>

#include "shell/state_json.h"
#include "tests/editor_fixture.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/status_panel.h"

namespace wv {
namespace {

using testing::HeadlessEditor;
using testing::ScriptEnded;

// Starts a headless editor for each test and offers the ways to run a menu. The script must be set
// before RunMenu is called, because the menu takes its events from it.
class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(wv.Start());
    wv.ed.firstEvent = false;
  }
  // The menu opened with ESC, driven by the events.
  int16_t KeyboardMenu(const std::string& events) {
    // The ESC that opens the menu is not among the events: RunMenu is called directly, so an ESC
    // in them closes it.
    wv.Script(events);
    return RunMenu(wv.ed.ui);
  }
  // The menu opened by the events' first line, a press on the title bar.
  int16_t MouseMenu(const std::string& events) {
    wv.Script(events);
    // WaitEvent consumes the opening press, as the main loop would, and RunMenu takes the
    // remaining lines. EXPECT is used because ASSERT works only in functions returning void.
    EXPECT_EQ(WaitEvent(wv.ed.ui), kMouseEvent);
    return RunMenu(wv.ed.ui);
  }
  // Leaves the menu open as it stands when the events run out.
  void OpenMenuUntilScriptEnds(const std::string& events, bool byMouse = false) {
    wv.Script(events);
    if (byMouse) {
      ASSERT_EQ(WaitEvent(wv.ed.ui), kMouseEvent);
    }
    // The exception leaves RunMenu before it can close the menu, so the box stays on the screen
    // for the checks.
    EXPECT_THROW(RunMenu(wv.ed.ui), ScriptEnded);
  }
  // Reads the 19 cells of an item. Menu 3, item 0 starts at column 9 * 3 + 1 = 28 in row 2; rows 0
  // and 1 belong to the title bar.
  std::string Item(int menu, int item, uint16_t colour) {
    return wv.TextAt(9 * menu + 1, item + 2, 19, colour);
  }
  HeadlessEditor wv;
};

// One scripted choice. The name becomes part of the test's name, so it must be unique within its
// suite and hold no spaces or punctuation.
struct MenuCase {
  const char* name;
  const char* events;
  int16_t menuCode;
};

class KeyboardChoice : public Menus, public ::testing::WithParamInterface<MenuCase> {};

// With nothing selected, ENTER gives item -1 of the open menu: 100 * 0 - 1 = -1 for FILE, the same
// code as ESC.
TEST_P(KeyboardChoice, KeysChooseTheExpectedItem) {
  EXPECT_EQ(KeyboardMenu(GetParam().events), GetParam().menuCode);
}

// A side step keeps the item number if the new menu shows that item and otherwise takes item 0;
// with nothing selected it takes the new menu's last. Four times RIGHT therefore goes 107, 207,
// 300, 400, because VIEW shows three items and has no item 7. UP and DOWN wrap within a menu. A
// pointer right of PLAY counts as PLAY here, unlike in a menu opened by mouse.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardChoice,
    ::testing::Values(
        MenuCase{"EscLeaves", "key ESC", -1}, MenuCase{"EnterWithNothingSelected", "key ENTER", -1},
        MenuCase{"DownSelectsTheFirstItem", "key DOWN\nkey ENTER", 0},
        MenuCase{"UpSelectsQuit", "key UP\nkey ENTER", 8},
        MenuCase{"DownFromQuitWrapsToLoad", "key UP\nkey DOWN\nkey ENTER", 0},
        MenuCase{"HomeAndEnd", "key RIGHT\nkey END\nkey HOME\nkey ENTER", 100},
        MenuCase{"EndOfSet", "key RIGHT\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey END\nkey ENTER", 404},
        MenuCase{"ModifyTwelveRightGivesViewZero", "key RIGHT\nkey RIGHT\nkey END\nkey RIGHT\nkey ENTER",
                 300},
        MenuCase{"ViewShowsThreeItems", "key RIGHT\nkey RIGHT\nkey RIGHT\nkey UP\nkey DOWN\nkey ENTER", 300},
        MenuCase{"PlayShowsThreeItems", "key LEFT\nkey END\nkey ENTER", 502},
        MenuCase{"LeftFromFileWrapsToPlayKeepingTheItem", "key DOWN\nkey DOWN\nkey LEFT\nkey ENTER", 501},
        MenuCase{"RightFromPlayWrapsToFileKeepingTheItem", "key LEFT\nkey END\nkey RIGHT\nkey ENTER", 2},
        MenuCase{"OtherKeysAreIgnored", "key DOWN\nkey x\nkey TAB\nkey F1\nkey ENTER", 0},
        MenuCase{"AnyKeyWithNothingSelectedSelectsTheLast", "key x\nkey ENTER", 8},
        MenuCase{"SideStepWithNothingSelectedSelectsTheLast", "key RIGHT\nkey ENTER", 107},
        MenuCase{"MouseMovesAKeyboardMenuAndWrapsToPlay", "mouse 500 30 1\nmouse 500 30 0", 501}),
    [](const auto& info) { return std::string(info.param.name); });

class PointerChoice : public Menus, public ::testing::WithParamInterface<MenuCase> {};

// Releasing the button ends the menu with the item of the last move, or with -2 if there is none.
// The release's own position does not count.
TEST_P(PointerChoice, PointerChoosesOnRelease) {
  EXPECT_EQ(MouseMenu(GetParam().events), GetParam().menuCode);
}

INSTANTIATE_TEST_SUITE_P(
    Pointer, PointerChoice,
    ::testing::Values(
        MenuCase{"DragToAnItemAndRelease", "mouse 90 4 1\nmouse 90 30 1\nmouse 90 30 0", 101},
        MenuCase{"ClickOnATitle", "mouse 90 4 1\nmouse 90 4 0", -2},
        MenuCase{"EnterWithNothingSelected", "mouse 90 4 1\nkey ENTER", 99},
        MenuCase{"ReleaseOffEveryItem", "mouse 90 4 1\nmouse 90 30 1\nmouse 90 300 1\nmouse 90 300 0", -2},
        MenuCase{"ChoiceIsTheItemOfTheLastMove", "mouse 90 4 1\nmouse 90 30 1\nmouse 90 300 0", 101},
        MenuCase{"SidewaysOpensTheNeighbour", "mouse 90 4 1\nmouse 90 30 1\nmouse 160 30 1\nmouse 160 30 0",
                 201},
        MenuCase{"LineNineIsTheFirstItem", "mouse 20 4 1\nmouse 20 9 1\nmouse 20 9 0", 0},
        MenuCase{"LineTwentyFourIsTheSecondItem", "mouse 20 4 1\nmouse 20 24 1\nmouse 20 24 0", 1},
        MenuCase{"LineEightIsNoItem", "mouse 20 4 1\nmouse 20 8 1\nmouse 20 8 0", -2},
        MenuCase{"PlayEndsAtColumn439", "mouse 439 4 1\nmouse 439 30 1\nmouse 439 30 0", 501},
        MenuCase{"NoWrapRightOfPlay", "mouse 430 4 1\nmouse 440 30 1\nmouse 440 30 0", -2},
        MenuCase{"BelowTheLastItemIsNothing", "mouse 300 4 1\nmouse 300 60 1\nmouse 300 60 0", -2},
        MenuCase{"KeysStillMoveTheSelection", "mouse 90 4 1\nmouse 90 30 1\nkey DOWN\nmouse 90 30 0", 102},
        MenuCase{"KeysBeyondTheMenuSelectNothing",
                 "mouse 90 4 1\nmouse 90 30 1\nkey HOME\nkey UP\nmouse 90 30 0", -2},
        MenuCase{"BackToTheMenuAfterLeavingIt", "mouse 20 4 1\nmouse 500 30 1\nmouse 20 30 1\nmouse 20 30 0",
                 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuCodeToCommand, EveryItemGivesItsKeyAndOtherCodesNothing) {
  // Codes 303 to 305 and 503 have commands although their menus do not show these items. The codes
  // that give 0 include those for nothing selected, such as 99 and 199, and the one just past the
  // end of each menu: 9, 108, 213, 306, 405 and 504.
  const std::pair<int16_t, CommandCode> cases[] = {
      {0, 'l'},   {1, 's'},    {2, 'y'},   {3, 'o'},    {4, 'b'},   {5, 'd'},   {6, '0'},   {7, 2001},
      {8, 'Q'},   {100, 1083}, {101, '*'}, {102, 1082}, {103, 'n'}, {104, ','}, {105, '.'}, {106, 13},
      {107, 'm'}, {200, 'F'},  {201, 'J'}, {202, '!'},  {203, '"'}, {204, '#'}, {205, '$'}, {206, 'A'},
      {207, 'H'}, {208, 'C'},  {209, 'I'}, {210, 'R'},  {211, 'G'}, {212, 'O'}, {300, 'v'}, {301, 'z'},
      {302, 'u'}, {303, 'i'},  {304, '['}, {305, ']'},  {400, 500}, {401, 501}, {402, 'k'}, {403, 'f'},
      {404, 'h'}, {500, 'w'},  {501, 'a'}, {502, ' '},  {503, 'e'}, {-1, 0},    {-2, 0},    {99, 0},
      {199, 0},   {299, 0},    {599, 0},   {9, 0},      {108, 0},   {213, 0},   {306, 0},   {405, 0},
      {504, 0},   {600, 0},    {-101, 0},
  };
  for (const auto& [menuCode, command] : cases) EXPECT_EQ(MenuCodeToCommand(menuCode), command) << menuCode;
}

TEST_F(Menus, EscOpensFileWithNothingSelectedOverABlankTitleBar) {
  OpenMenuUntilScriptEnds("");
  const char* titles[] = {" FILE ", " EDIT ", "MODIFY", " VIEW ", " SET  ", " PLAY "};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(wv.TextAt(9 * i + 1, 0, 6, i == 0 ? TextInverse : TextNormal), titles[i]) << i;
  EXPECT_EQ(wv.TextAt(0, 0, 1, TextNormal), " ");
  // The titles end before column 9 * 6 + 1 = 55, so the 25 cells from there to column 79 must be
  // blank.
  EXPECT_EQ(wv.TextAt(55, 0, 25, TextNormal), std::string(25, ' '));  // no title text, no "VM:"
  const char* items[] = {"Load sample       l", "Save sample       s", "Merge sample      y",
                         "Load original     o", "Save block        b", "SB show scope     d",
                         "SB digitize       0", "Dos Shell          ", "Quit              Q"};
  for (int n = 0; n < 9; ++n) EXPECT_EQ(Item(0, n, TextNormal), items[n]) << n;
  // The raised box around columns 1-19, rows 2-10: lit top left, shaded bottom right.
  EXPECT_EQ(wv.Pixel(6, 50), kWhite);
  EXPECT_EQ(wv.Pixel(50, 14), kWhite);
  EXPECT_EQ(wv.Pixel(161, 50), kDarkGrey);
  EXPECT_EQ(wv.Pixel(50, 89), kDarkGrey);
  EXPECT_EQ(wv.Pixel(50, 94), kBlack);
}

TEST_F(Menus, SelectedItemIsInverseAndTheOthersNormal) {
  OpenMenuUntilScriptEnds("key UP\n");
  EXPECT_EQ(Item(0, 8, TextInverse), "Quit              Q");
  EXPECT_EQ(Item(0, 0, TextNormal), "Load sample       l");
}

TEST_F(Menus, ModifyItemThreeEndsInADoubleQuote) {
  // HOME is needed because the side steps arrive on item 7; three DOWN from item 0 then reach item
  // 3.
  OpenMenuUntilScriptEnds("key RIGHT\nkey RIGHT\nkey HOME\nkey DOWN\nkey DOWN\nkey DOWN\n");
  EXPECT_EQ(wv.TextAt(19, 0, 6, TextInverse), "MODIFY");
  EXPECT_EQ(wv.TextAt(1, 0, 6, TextNormal), " FILE ");
  EXPECT_EQ(Item(2, 3, TextInverse), "To 2-bit          \"");
  EXPECT_EQ(Item(2, 12, TextNormal), "SBUnOversample    O");
}

TEST_F(Menus, ViewAndPlayBoxesHoldThreeItems) {
  for (const int menu : {3, 5}) {
    OpenMenuUntilScriptEnds(menu == 3 ? "key RIGHT\nkey RIGHT\nkey RIGHT\n" : "key LEFT\n");
    // The left edge of the box's cells in pixels: 224 for VIEW and 368 for PLAY. Item 2, the last
    // one shown, is in row 4.
    const int left = 8 * (9 * menu + 1);
    EXPECT_EQ(wv.Pixel(left + 50, 8 * 4 + 7 + 2), kDarkGrey) << menu;  // bottom edge under row 4
    EXPECT_EQ(wv.Pixel(left + 50, 8 * 5 + 6), kBlack) << menu;         // no fourth item
  }
  EXPECT_EQ(Item(5, 2, TextInverse), "Play display    SPC");  // LEFT with nothing selected picks the last
}

TEST_F(Menus, SwitchingMenusClearsTheOldBox) {
  OpenMenuUntilScriptEnds("key RIGHT\nkey RIGHT\nkey RIGHT\n");
  // This point is in row 6, inside FILE's box of rows 2 to 10 but left of VIEW's, which starts
  // near x 224.
  EXPECT_EQ(wv.Pixel(50, 50), kBlack);  // FILE's box is gone
  EXPECT_EQ(Item(3, 0, TextInverse), "View all          v");
}

TEST_F(Menus, BoxComesBackWhenThePointerReturnsToItsMenu) {
  OpenMenuUntilScriptEnds("mouse 20 4 1\nmouse 500 30 1\nmouse 20 30 1\n", true);
  EXPECT_EQ(wv.TextAt(1, 0, 6, TextInverse), " FILE ");
  EXPECT_EQ(Item(0, 0, TextNormal), "Load sample       l");
  EXPECT_EQ(Item(0, 1, TextInverse), "Save sample       s");
}

TEST_F(Menus, PointerOffEveryMenuClearsTheBoxAndHighlightsNoTitle) {
  // The last move is held right of PLAY, so no menu is under the pointer when the script ends.
  OpenMenuUntilScriptEnds("mouse 20 4 1\nmouse 20 30 1\nmouse 500 30 1\n", true);
  EXPECT_EQ(wv.Pixel(50, 50), kBlack);
  EXPECT_EQ(wv.TextAt(1, 0, 6, TextNormal), " FILE ");
}

TEST_F(Menus, AnInterruptedWaveformIsNotRedrawnOverTheMenu) {
  // Were the pending waveform drawn while the menu waits, it would overwrite the box; the intact
  // first item shows that it was not.
  wv.ed.screen.DrawInterrupted = true;
  OpenMenuUntilScriptEnds("");
  EXPECT_EQ(Item(0, 0, TextNormal), "Load sample       l");
}

TEST_F(Menus, PointerIsShownWhileTheMenuWaits) {
  bool visible = false;
  // The script is empty, so this runs while the menu waits for its first event. It has to throw
  // ScriptEnded itself, as the helper expects RunMenu to end that way.
  wv.frontEnd.onScriptEnd = [&] {
    visible = wv.machine.mouse.PointerVisible();
    throw ScriptEnded();
  };
  OpenMenuUntilScriptEnds("");
  EXPECT_TRUE(visible);
}

TEST_F(Menus, ClosingDrawsTheVersionTitleWithoutPageIndicator) {
  wv.ed.sample.FileName = "drum.smp";
  KeyboardMenu("key RIGHT\nkey DOWN\nkey ESC\n");
  // The three reads cover the whole row, 17 + 34 + 29 = 80 cells, so nothing else can stand beside
  // the title.
  EXPECT_EQ(wv.TextAt(0, 0, 17, TextNormal), std::string(17, ' '));
  EXPECT_EQ(wv.TextAt(17, 0, 34, TextNormal), " Wavecarver V2.1 - file: drum.smp ");
  EXPECT_EQ(wv.TextAt(51, 0, 29, TextNormal), std::string(29, ' '));
  for (const int x : {0, 320, 639}) {
    EXPECT_EQ(wv.Pixel(x, 8), kLightGrey) << x;
    EXPECT_EQ(wv.Pixel(x, 9), kDarkGrey) << x;
    EXPECT_EQ(wv.Pixel(x, 10), kDarkGrey) << x;
    EXPECT_EQ(wv.Pixel(x, 13), kBlack) << x;
  }
  EXPECT_EQ(wv.Pixel(50, 50), kBlack);  // the box is gone
  EXPECT_EQ(wv.Pixel(300, 112), kRed);  // and the waveform band is drawn again
  EXPECT_TRUE(wv.machine.mouse.PointerVisible());
}

TEST_F(Menus, EscEnterAndEscThroughTheMainLoopChangeNoState) {
  wv.ed.sample.EditLen = 5000;
  wv.ed.sample.AreaBegin = 100, wv.ed.sample.AreaEnd = 200, wv.ed.view.Pos = 150;
  RefreshScreen(wv.ed.ui, kRefreshWaveform);  // settles the view over the new length
  // Taken after the refresh, so that a view adjusted to the new length is not mistaken for a
  // change made by the menu.
  const std::string before = StateJson(wv.ed);
  wv.RunScript("key ESC\nkey ENTER\nkey ESC\nkey ESC\n");
  EXPECT_EQ(StateJson(wv.ed), before);
  EXPECT_FALSE(wv.ed.QuitRequested);
}

TEST_F(Menus, MainLoopRunsTheChoiceOfEscAndOfATitleBarPress) {
  struct Case {
    const char* name;
    const char* events;
    bool quits;
  } cases[] = {
      {"esc", "key ESC\nkey UP\nkey ENTER\n", true},
      {"press on line 0", "mouse 20 0 1\nmouse 20 80 1\nmouse 20 80 0\n", true},
      {"press on line 8", "mouse 20 8 1\nmouse 20 80 1\nmouse 20 80 0\n", true},
      {"press on line 9", "mouse 20 9 1\nmouse 20 80 1\nmouse 20 80 0\n", false},
      {"right press on the title bar", "mouse 20 4 2\nmouse 20 80 2\nmouse 20 80 0\n", false},
  };
  for (const Case& c : cases) {
    // A new editor per case, because a quit requested in one would still be set in the next.
    HeadlessEditor run;
    ASSERT_FALSE(run.Start());
    run.RunScript(c.events);
    EXPECT_EQ(bool(run.ed.QuitRequested), c.quits) << c.name;
  }
}

TEST_F(Menus, SetSpeedAndPositionItemsAskForTheirNumbers) {
  wv.ed.sample.EditLen = 5000;
  // Ends on item 0 of SET, the speed; HOME makes that independent of the item carried along by the
  // side steps. One DOWN more gives the position.
  const std::string toSet = "key ESC\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey HOME\n";
  wv.RunScript(toSet + "key ENTER\ntext 9000\nkey ENTER\n");
  EXPECT_EQ(wv.ed.sample.Speed, 9000);
  wv.RunScript(toSet + "key DOWN\nkey ENTER\ntext 1234\nkey ENTER\n");
  EXPECT_EQ(wv.ed.view.Pos, 1234);
}

TEST_F(Menus, PaddingLengthensShortShownItemsOnly) {
  MenuTables& tables = wv.ed.menus;
  tables.MenuItems[0][0] = "Load";
  tables.MenuItems[3][2] = "UnZoom  u";
  tables.MenuItems[3][3] = "InZoom";  // not shown
  PadMenuItems(wv.ed.ui);
  // Both short items come out 15 characters wide. The longer neighbour is neither padded nor cut,
  // and VIEW's fourth item is left alone because it is not shown.
  EXPECT_EQ(tables.MenuItems[0][0], "Load           ");
  EXPECT_EQ(tables.MenuItems[3][2], "UnZoom  u      ");
  EXPECT_EQ(tables.MenuItems[3][3], "InZoom");
  EXPECT_EQ(tables.MenuItems[0][1], "Save sample       s");
}

}  // namespace
}  // namespace wv
