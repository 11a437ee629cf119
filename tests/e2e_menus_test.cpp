#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/run_wv.h"
#include "ui/command_codes.h"

namespace wv {
namespace {

using testing::RunWv;
using testing::ScratchDirectory;
using testing::StateValue;

struct MenuEntry {
  const char* name;
  int menu, item;
  CommandCode key;
};

// Every shown item with the command code of its key. "SB show scope" and "SB
// digitize" are not here yet: their runs do not end in a headless run, even on a key.
constexpr MenuEntry kEntries[] = {
    {"LoadSample", 0, 0, 'l'},    {"SaveSample", 0, 1, 's'},     {"MergeSample", 0, 2, 'y'},
    {"LoadOriginal", 0, 3, 'o'},  {"SaveBlock", 0, 4, 'b'},      {"DosShell", 0, 7, kDosShell},
    {"Quit", 0, 8, 'Q'},          {"Cut", 1, 0, kKeyDel},        {"Copy", 1, 1, '*'},
    {"Paste", 1, 2, kKeyIns},     {"SelectAll", 1, 3, 'n'},      {"MarkBegin", 1, 4, ','},
    {"MarkEnd", 1, 5, '.'},       {"Mix", 1, 6, kKeyEnter},      {"Unmark", 1, 7, 'm'},
    {"MaximumVolume", 2, 0, 'F'}, {"SetVolume", 2, 1, 'J'},      {"To1Bit", 2, 2, '!'},
    {"To2Bit", 2, 3, '"'},        {"To3Bit", 2, 4, '#'},         {"To4Bit", 2, 5, '$'},
    {"AmigaToPc", 2, 6, 'A'},     {"HighPass", 2, 7, 'H'},       {"LowPass", 2, 8, 'C'},
    {"Center", 2, 9, 'I'},        {"EnhanceHigh", 2, 10, 'R'},   {"DoubleSpeed", 2, 11, 'G'},
    {"UnOversample", 2, 12, 'O'}, {"ViewAll", 3, 0, 'v'},        {"ZoomArea", 3, 1, 'z'},
    {"UnZoom", 3, 2, 'u'},        {"Speed", 4, 0, kSpeedPrompt}, {"Position", 4, 1, kPositionPrompt},
    {"ToggleLoop", 4, 2, 'k'},    {"TogglePlayMode", 4, 3, 'f'}, {"ToggleDisplay", 4, 4, 'h'},
    {"PlayAll", 5, 0, 'w'},       {"PlayArea", 5, 1, 'a'},       {"PlayDisplay", 5, 2, ' '},
};

bool Plays(CommandCode key) { return key == 'w' || key == 'a' || key == ' '; }

std::string KeyLine(CommandCode key) {
  switch (key) {
    case kKeyDel:
      return "key DEL\n";
    case kKeyIns:
      return "key INS\n";
    case kKeyEnter:
      return "key ENTER\n";
    case ' ':
      return "key SPACE\n";
    default:
      return std::string("key ") + char(key) + "\n";
  }
}

std::string ThroughTheMenu(const MenuEntry& e) {
  std::string events = "key ESC\n";
  for (int m = 0; m < e.menu; ++m) events += "key RIGHT\n";
  events += "key HOME\n";
  for (int n = 0; n < e.item; ++n) events += "key DOWN\n";
  return events + "key ENTER\n";
}

// The state after the events on a short sample with an area marked by the
// mouse and copied to the Clipboard, so that every command has something to
// work on; "" when the run ended before its state line. Play runs end on their
// own before the state line; a dialog or a waiting command gets the answer.
std::string StateAfter(const std::string& invocation, const std::string& answer) {
  ScratchDirectory dir;
  std::string sample;
  for (int i = 0; i < 3000; ++i) sample += char(28 + (i * 5) % 200);
  dir.WriteFile("s.smp", sample);
  const std::string preamble = "mouse 100 100 1\nmouse 200 100 1\nmouse 200 100 0\nkey *\n";
  const auto run = RunWv(dir, {"s.smp"}, preamble + invocation + answer + "wait 1000\nstate st.json\n");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  return dir.ReadFile("st.json");
}

class MenuItemAsItsKey : public ::testing::TestWithParam<MenuEntry> {
 protected:
  void SetUp() override { setenv("SHELL", "/bin/true", 1); }
};

TEST_P(MenuItemAsItsKey, LeavesTheSameState) {
  const MenuEntry& e = GetParam();
  const std::string answer = Plays(e.key) ? "" : "key ESC\n";
  const std::string byMenu = StateAfter(ThroughTheMenu(e), answer);
  if (e.key == kDosShell) {
    EXPECT_EQ(byMenu, StateAfter("", answer));
  } else if (e.key == kSpeedPrompt || e.key == kPositionPrompt) {
    EXPECT_EQ(byMenu, StateAfter("", answer));  // ESC leaves the prompt with nothing changed
    const bool speed = e.key == kSpeedPrompt;
    const std::string typed = speed ? "9000" : "1234";
    const std::string state = StateAfter(ThroughTheMenu(e) + "text " + typed + "\nkey ENTER\n", "");
    EXPECT_EQ(StateValue(state, speed ? "Speed" : "Pos"), typed);
  } else {
    EXPECT_EQ(byMenu, StateAfter(KeyLine(e.key), answer));
  }
  if (e.key == 'Q') {
    EXPECT_EQ(byMenu, "");
  } else {
    EXPECT_NE(byMenu, "");
  }
}

INSTANTIATE_TEST_SUITE_P(EveryItem, MenuItemAsItsKey, ::testing::ValuesIn(kEntries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EndToEndMenus, PointerChoiceRunsTheCommandLikeItsKey) {
  // Open EDIT on the title bar, drag down to "Select all" and let go.
  const std::string byMouse = StateAfter("mouse 90 4 1\nmouse 90 45 1\nmouse 90 45 0\n", "");
  EXPECT_NE(byMouse, "");
  EXPECT_EQ(byMouse, StateAfter("key n\n", ""));
  EXPECT_EQ(StateAfter("mouse 20 4 1\nmouse 20 80 1\nmouse 20 80 0\n", ""), "");  // Quit
}

}  // namespace
}  // namespace wv
