#include "shell/dispatcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/state_json.h"
#include "store/sample_store.h"
#include "tests/editor_fixture.h"
#include "ui/status_panel.h"

namespace wv {
namespace {

using testing::HeadlessEditor;

// A started editor on a 10,000-byte sample, viewed whole (zoom 16, View End
// 9984), with the area 2000 ... 3000 and Pos 2500.
void Prepare(HeadlessEditor& wv) {
  ASSERT_FALSE(wv.Start());
  Editor& ed = wv.ed;
  for (int32_t i = 0; i < 10000; ++i) WriteByte(ed, i, uint8_t(i * 7));
  ed.EditLen = 10000;
  ed.EditFree = ed.StoreCapacity - 10000;
  ed.ViewBegin = 0, ed.ViewEnd = 10000;
  ed.AreaBegin = 2000, ed.AreaEnd = 3000;
  ed.Pos = 2500;
  RefreshScreen(ed, kRefreshAll);
}

struct Command {
  CommandCode code;
  const char* what;
  std::function<void(HeadlessEditor&)> setup;  // may be empty
  // Empty while the command's owner has not landed; the owner fills it in.
  std::function<void(Editor&)> check;
};

void NarrowView(HeadlessEditor& wv) { wv.ed.ViewBegin = 3000, wv.ed.ViewEnd = 3900; }

const std::vector<Command>& CommandTable() {
  static const std::vector<Command> table = {
      {0, "menu closed without a choice", {}, [](Editor& ed) { EXPECT_EQ(ed.Pos, 2500); }},
      {9, "Tab", {}, [](Editor& ed) { EXPECT_EQ(ed.Pos, 2500 + 16 * 16); }},
      {13, "mix the Clipboard", {}, {}},
      {18, "Sound Blaster speaker on", {}, {}},
      {32, "play display", {}, {}},
      {33, "to 1-bit", {}, {}},
      {34, "to 2-bit", {}, {}},
      {35, "to 3-bit", {}, {}},
      {36, "to 4-bit", {}, {}},
      {42, "copy", {}, {}},
      {43, "speed up 1000", {}, [](Editor& ed) { EXPECT_EQ(ed.Speed, 14000); }},
      {44, "mark begin", {}, [](Editor& ed) { EXPECT_EQ(ed.AreaBegin, 2500); }},
      {45, "speed down 1000", {}, [](Editor& ed) { EXPECT_EQ(ed.Speed, 12000); }},
      {46, "mark end", {}, [](Editor& ed) { EXPECT_EQ(ed.AreaEnd, 2501); }},
      {48, "digitize", {}, {}},
      {60, "speed down 100", {}, [](Editor& ed) { EXPECT_EQ(ed.Speed, 12900); }},
      {62, "speed up 100", {}, [](Editor& ed) { EXPECT_EQ(ed.Speed, 13100); }},
      {65, "Amiga->PC", {}, {}},
      {66, "1-bit convert", {}, {}},
      {67, "low-pass", {}, {}},
      {68, "volume 3/4", {}, {}},
      {69, "volume 4/3", {}, {}},
      {70, "maximum volume", {}, {}},
      {71, "double speed", {}, {}},
      {72, "high-pass", {}, {}},
      {73, "centre", {}, {}},
      {74, "set volume", {}, {}},
      {75, "K: wait and redraw", {}, {}},
      {76, "L: wait and redraw", {}, {}},
      {77, "M: wait and redraw", {}, {}},
      {78, "N: wait and redraw", {}, {}},
      {79, "SB un-oversample", {}, {}},
      {80, "P: wait and redraw", {}, {}},
      {81, "quit", {}, [](Editor& ed) { EXPECT_TRUE(ed.QuitRequested); }},
      {82, "enhance high frequencies", {}, {}},
      {83, "S: wait and redraw", {}, {}},
      {84, "T: wait and redraw", {}, {}},
      {85, "U: wait and redraw", {}, {}},
      {86, "V: wait and redraw", {}, {}},
      {87, "W: wait and redraw", {}, {}},
      {88, "X: wait and redraw", {}, {}},
      {89, "Y: wait and redraw", {}, {}},
      {90, "Z: wait and redraw", {}, {}},
      {91,
       "zoom area begin",
       {},
       [](Editor& ed) {
         EXPECT_EQ(ed.ViewBegin, 1700);
         EXPECT_EQ(ed.Pos, 2000);
       }},
      {93,
       "zoom area end",
       {},
       [](Editor& ed) {
         EXPECT_EQ(ed.ViewBegin, 2700);
         EXPECT_EQ(ed.Pos, 3000);
       }},
      {95, "clear memory", {}, [](Editor& ed) { EXPECT_EQ(ed.EditLen, 0); }},
      {97, "play area", {}, {}},
      {98, "save block", {}, {}},
      {100, "scope", {}, {}},
      {101, "loop test", {}, {}},
      {102, "toggle play mode", {}, [](Editor& ed) { EXPECT_EQ(ed.OutputDevice, 2); }},
      {104, "toggle display", {}, [](Editor& ed) { EXPECT_FALSE(ed.EnvelopeView); }},
      {105, "inzoom", {}, [](Editor& ed) { EXPECT_EQ(ed.ViewBegin, 9984 / 3); }},
      {107, "toggle loop", {}, [](Editor& ed) { EXPECT_EQ(ed.Loop, 0); }},
      {108, "load sample", {}, {}},
      {109, "unmark", {}, [](Editor& ed) { EXPECT_EQ(ed.AreaBegin, -1); }},
      {110,
       "select all",
       {},
       [](Editor& ed) {
         EXPECT_EQ(ed.AreaBegin, 0);
         EXPECT_EQ(ed.AreaEnd, 10000);
       }},
      {111, "load original", {}, {}},
      {114, "redraw", [](HeadlessEditor& wv) { wv.machine.graphics.ClearScreen(); },
       [](Editor& ed) { EXPECT_EQ(ed.machine.video.PixelColour(0, 9), kDarkGrey); }},
      {115, "save sample", {}, {}},
      {116, "append silence", {}, [](Editor& ed) { EXPECT_EQ(ed.EditLen, 20000); }},
      {117, "unzoom", NarrowView, [](Editor& ed) { EXPECT_EQ(ed.ViewBegin, 2700); }},
      {118, "view all", NarrowView,
       [](Editor& ed) {
         EXPECT_EQ(ed.ViewBegin, 0);
         EXPECT_EQ(ed.ViewEnd, 9984);
       }},
      {119, "play all", {}, {}},
      {121, "merge sample", {}, {}},
      {122, "zoom area", {}, [](Editor& ed) { EXPECT_EQ(ed.ViewBegin, 2000); }},
      {125, "end the sample at Pos", {}, [](Editor& ed) { EXPECT_EQ(ed.EditLen, 2500); }},
      {500, "speed prompt", [](HeadlessEditor& wv) { wv.Script("text 8000\nkey ENTER\n"); },
       [](Editor& ed) { EXPECT_EQ(ed.Speed, 8000); }},
      {501, "position prompt", [](HeadlessEditor& wv) { wv.Script("text 1234\nkey ENTER\n"); },
       [](Editor& ed) { EXPECT_EQ(ed.Pos, 1234); }},
      {1015, "Shift-Tab", {}, [](Editor& ed) { EXPECT_EQ(ed.Pos, 2500 - 16 * 16); }},
      {1059, "help", {}, {}},
      {1071, "Home", {}, [](Editor& ed) { EXPECT_EQ(ed.Pos, 0); }},
      {1073, "PgUp", {}, [](Editor& ed) { EXPECT_EQ(ed.Pos, 2000); }},
      {1075, "Left", {}, [](Editor& ed) { EXPECT_EQ(ed.Pos, 2500 - 16); }},
      {1077, "Right", {}, [](Editor& ed) { EXPECT_EQ(ed.Pos, 2500 + 16); }},
      {1079, "End", {}, [](Editor& ed) { EXPECT_EQ(ed.Pos, 9984); }},
      {1081, "PgDn", {}, [](Editor& ed) { EXPECT_EQ(ed.Pos, 3000); }},
      {1082, "paste", {}, {}},
      {1083, "cut", {}, {}},
      {2001,
       "DOS shell",
       {},
       [](Editor& ed) {
         EXPECT_EQ(ed.machine.video.Mode(), kEgaMode);
         EXPECT_EQ(ed.machine.video.PixelColour(0, 0), kBlack) << "nothing is drawn afterwards";
       }},
  };
  return table;
}

// Runs the user's shell as the given program for as long as it lives.
class ShellOverride {
 public:
  explicit ShellOverride(const char* program) {
    if (const char* old = std::getenv("SHELL")) saved = old;
    setenv("SHELL", program, 1);
  }
  ~ShellOverride() {
    if (saved)
      setenv("SHELL", saved->c_str(), 1);
    else
      unsetenv("SHELL");
  }

 private:
  std::optional<std::string> saved;
};

TEST(DispatchCommand, EveryCodeReachesItsCommand) {
  ShellOverride shell("/bin/true");
  for (const Command& c : CommandTable()) {
    if (!c.check) continue;
    HeadlessEditor wv;
    Prepare(wv);
    if (c.setup) c.setup(wv);
    DispatchCommand(wv.ed, c.code);
    SCOPED_TRACE(c.what);
    c.check(wv.ed);
  }
}

TEST(DispatchCommand, CodesOutsideTheTableDoNothing) {
  const CommandCode others[] = {'q',           'c',    'g',      'j',  'p', 'x',  '1',  '9',  kKeyEsc,
                                kKeyBackspace, kKeyUp, kKeyDown, 1060, 502, 2000, 2002, 3000, -1};
  for (CommandCode code : others) {
    HeadlessEditor wv;
    Prepare(wv);
    const std::string state = StateJson(wv.ed);
    const auto planes = wv.machine.video.planes;
    DispatchCommand(wv.ed, code);
    EXPECT_EQ(StateJson(wv.ed), state) << code;
    EXPECT_TRUE(wv.machine.video.planes == planes) << code;
  }
}

TEST(DispatchCommand, SpeedPromptTakesTheLowSixteenBitsAndRefusesZero) {
  struct Case {
    const char* typed;
    uint16_t speed;
  } cases[] = {
      {"text 70000\nkey ENTER\n", 4464},  {"text 8000\nkey ENTER\n", 8000},
      {"text -1\nkey ENTER\n", 65535},    {"text 0\nkey ENTER\n", 13000},
      {"text 65536\nkey ENTER\n", 13000}, {"text -999\nkey ENTER\n", 13000},
      {"text 500\nkey ESC\n", 13000},
  };
  for (const Case& c : cases) {
    HeadlessEditor wv;
    Prepare(wv);
    wv.Script(c.typed);
    DispatchCommand(wv.ed, kSpeedPrompt);
    EXPECT_EQ(wv.ed.Speed, c.speed) << c.typed;
  }
}

TEST(DispatchCommand, PositionPromptKeepsPosInsideTheSample) {
  struct Case {
    const char* typed;
    int32_t pos;
  } cases[] = {
      {"text 1234\nkey ENTER\n", 1234},   {"text 99999\nkey ENTER\n", 10000}, {"text -5\nkey ENTER\n", 0},
      {"text 10000\nkey ENTER\n", 10000}, {"text -999\nkey ENTER\n", 2500},   {"key ESC\n", 2500},
  };
  for (const Case& c : cases) {
    HeadlessEditor wv;
    Prepare(wv);
    wv.Script(c.typed);
    DispatchCommand(wv.ed, kPositionPrompt);
    EXPECT_EQ(wv.ed.Pos, c.pos) << c.typed;
  }
}

TEST(DispatchCommand, PromptsEndWithAWaveformRedrawThatWipesTheBox) {
  const struct {
    CommandCode code;
    int textColumn;  // 40 - half the prompt's length
  } cases[] = {{kSpeedPrompt, 35}, {kPositionPrompt, 28}};
  for (const auto& c : cases) {
    HeadlessEditor wv;
    Prepare(wv);
    wv.Script("text 77\nkey ESC\n");
    DispatchCommand(wv.ed, c.code);
    // The box's lit top edge lay on line 101 across the middle of the band.
    for (int x : {300, 320, 340}) EXPECT_NE(wv.Pixel(x, 101), kWhite) << c.code;
    EXPECT_NE(wv.TextAt(c.textColumn, 14, 4, TextNormal), "New ") << c.code;
  }
}

TEST(DispatchCommand, DosShellReturnsToTheStartUpModeAndOnlyTheFieldsComeBack) {
  ShellOverride shell("/bin/true");
  const struct {
    std::vector<std::string> args;
    int16_t mode;
  } cases[] = {{{}, kEgaMode}, {{"/M"}, kMonochromeMode}};
  for (const auto& c : cases) {
    HeadlessEditor wv(c.args);
    ASSERT_FALSE(wv.Start());
    RefreshScreen(wv.ed, kRefreshAll);
    DispatchCommand(wv.ed, kDosShell);
    EXPECT_EQ(wv.machine.video.Mode(), c.mode);
    RefreshScreen(wv.ed, kRefreshFields);  // the main loop's refresh after every command
    EXPECT_EQ(wv.TextAt(38, 41, 18, TextInverse), "      Pos:0       ");
    EXPECT_EQ(wv.Pixel(300, 4), kBlack) << "no title bar";
    EXPECT_EQ(wv.Pixel(300, 112), kBlack) << "no waveform band";
    EXPECT_EQ(wv.Pixel(300, 220), kBlack) << "no panel background";
  }
}

TEST(DispatchCommand, DosShellThatCannotStartStillRestoresTheMode) {
  ShellOverride shell("/nonexistent/shell");
  HeadlessEditor wv;
  ASSERT_FALSE(wv.Start());
  DispatchCommand(wv.ed, kDosShell);
  EXPECT_EQ(wv.machine.video.Mode(), kEgaMode);
}

}  // namespace
}  // namespace wv
