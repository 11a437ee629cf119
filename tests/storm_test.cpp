// An event storm: random keys, mouse moves and presses from a fixed seed, on
// every switch set, with the editor's bounds checked after every command.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "shell/main_loop.h"
#include "shell/state_json.h"
#include "testing/editor_invariants.h"
#include "tests/editor_fixture.h"
#include "tests/run_wv.h"

namespace wv {
namespace {

using testing::BrokenInvariants;
using testing::HeadlessEditor;
using testing::ScratchDirectory;

constexpr int kStormEvents = 200000;

const char* const kNamedKeys[] = {"ESC",   "ENTER", "TAB",    "SHIFT-TAB", "BACKSPACE", "INS",    "DEL",
                                  "HOME",  "END",   "PGUP",   "PGDN",      "UP",        "DOWN",   "LEFT",
                                  "RIGHT", "F1",    "CTRL-R", "CTRL-A",    "CTRL-Z",    "CTRL-Y", "F2"};

// One events script of `count` events from `seed`: mostly keys, printable
// and named, the rest mouse moves and button changes anywhere on the screen,
// with a few short waits so that sound runs get to play.
std::string StormScript(uint32_t seed, int count) {
  std::mt19937 random(seed);
  auto pick = [&random](int n) { return int(random() % uint32_t(n)); };
  std::ostringstream script;
  int buttons = 0, x = 320, y = 100;
  for (int i = 0; i < count; ++i) {
    const int kind = pick(100);
    if (kind < 50) {
      const char c = char(32 + pick(95));
      if (c == ' ')
        script << "key SPACE\n";
      else
        script << "key " << c << "\n";
    } else if (kind < 65) {
      script << "key " << kNamedKeys[pick(int(std::size(kNamedKeys)))] << "\n";
    } else if (kind < 98) {
      if (pick(3) == 0) buttons = pick(4);
      if (pick(4) == 0) {
        x = pick(640), y = pick(350);
      } else {
        x = std::clamp(x + pick(81) - 40, 0, 639), y = std::clamp(y + pick(41) - 20, 0, 349);
      }
      script << "mouse " << x << " " << y << " " << buttons << "\n";
    } else {
      script << "wait " << 1 + pick(40) << "\n";
    }
  }
  return script.str();
}

struct SwitchSet {
  const char* name;
  const char* switchText;
  uint32_t seed;
};

void PrintTo(const SwitchSet& set, std::ostream* out) { *out << set.switchText; }

class EventStorm : public ::testing::TestWithParam<SwitchSet> {};

INSTANTIATE_TEST_SUITE_P(SwitchSets, EventStorm,
                         ::testing::Values(SwitchSet{"C0", "/C0", 1}, SwitchSet{"C8", "/C8", 2},
                                           SwitchSet{"E", "/E", 3}, SwitchSet{"S", "/S", 4},
                                           SwitchSet{"M", "/M", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(EventStorm, ValuesHoldAfterEveryCommand) {
  ScratchDirectory dir;
  std::string tone;
  for (int i = 0; i < 30000; ++i) tone += char(128 + (i % 40 < 20 ? 60 : -60));
  dir.WriteFile("tone.raw", tone);
  dir.WriteFile("voice.voc",
                std::string("Creative Voice File\x1a\x1a\0\x0a\x01\x29\x11\x01\x00\x10\x00\xa6\x00", 32) +
                    tone.substr(0, 4000) + std::string(1, '\0'));
  std::filesystem::create_directory(dir / "sub");
  dir.WriteFile("sub/small.raw", tone.substr(0, 300));
  // Back where the test started however it ends: the scratch directory goes.
  struct WorkingDirectory {
    std::filesystem::path start = std::filesystem::current_path();
    ~WorkingDirectory() { std::filesystem::current_path(start); }
  } restore;
  std::filesystem::current_path(dir.Path());
  setenv("SHELL", "/bin/true", 1);

  HeadlessEditor wv(std::vector<std::string>{GetParam().switchText, "tone.raw"});
  wv.machine.dos.confinedTo = dir.Path().string();
  ASSERT_FALSE(wv.Start());
  ASSERT_EQ(BrokenInvariants(wv.ed), "");
  wv.Script(StormScript(GetParam().seed, kStormEvents));
  int commands = 0;
  try {
    for (;; ++commands) {
      MainLoopPass(wv.ed);
      wv.ed.QuitRequested = false;  // quitting is only a flag: carry on storming
      const std::string broken = BrokenInvariants(wv.ed);
      ASSERT_EQ(broken, "") << "after command " << commands << ": " << StateJson(wv.ed);
    }
  } catch (const testing::ScriptEnded&) {
  }
  EXPECT_TRUE(wv.frontEnd.Finished());
  RecordProperty("commands", commands);
}

}  // namespace
}  // namespace wv
