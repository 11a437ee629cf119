// Every ending of the program returns through the editor's shutdown: quit,
// a script run out, or a front end's request from a wait or a poll.
#include "frontends/program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "frontends/headless/headless_front_end.h"
#include "frontends/headless/script_clock.h"
#include "testing/console.h"
#include "testing/scratch_directory.h"
#include "testing/test_machine.h"

namespace wv {
namespace {

// Types the keys given at its waits, then asks for shutdown with `status`
// at the next wait, or at the first poll of a sound run when `atPoll`.
class EndingFrontEnd : public FrontEnd {
 public:
  void Attach(Machine& m) { machine = &m; }
  void WaitForInput() override {
    if (typed < keys.size()) {
      machine->keyboard.KeyDown(uint8_t(keys[typed++]), 0);
      machine->keyboard.KeyUp();
      return;
    }
    throw ShutDownRequest{status};
  }
  void PollInput() override {
    if (atPoll && machine->timer.HandlerInstalled()) throw ShutDownRequest{status};
  }
  TimeBase& Time() override { return clock; }
  Machine* machine = nullptr;
  ScriptClock clock;  // never moves: a run ends at its first poll
  std::string keys;
  size_t typed = 0;
  int status = 0;
  bool atPoll = false;
};

struct EndingProgram : testing::DiscardedConsole, Program<EndingFrontEnd> {
  explicit EndingProgram(std::vector<std::string> arguments)
      : Program(std::move(arguments), testing::StrictMachine(), console) {}
};

// Width and height from a PNG's header.
std::pair<uint32_t, uint32_t> PngSize(const std::string& bytes) {
  auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
  };
  return bytes.size() < 24 ? std::pair<uint32_t, uint32_t>{0, 0} : std::pair{be32(16), be32(20)};
}

TEST(Program, ARequestAtAWaitOrAPollEndsThroughShutdownWithItsStatus) {
  struct Case {
    const char* name;
    std::string keys;
    bool atPoll;
  } const cases[] = {{"wait in the main loop", "", false},
                     {"wait after a command", "v", false},
                     {"poll in a sound run", "w", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndingProgram program({"/E"});
    const uint16_t freeBefore = program.machine.expandedMemory.FreePages();
    program.frontEnd.keys = c.keys;
    program.frontEnd.atPoll = c.atPoll;
    program.frontEnd.status = 7;
    testing::ScratchDirectory dir;
    const std::string screenshot = (dir / "last.png").string();
    EXPECT_EQ(program.Run(screenshot).status, 7);
    // Shutdown ran: the pages are given back, the screen is in text mode.
    EXPECT_EQ(program.machine.expandedMemory.FreePages(), freeBefore);
    EXPECT_EQ(program.machine.video.Mode(), kTextMode);
    // The screenshot is the editor's last picture, taken before that.
    EXPECT_EQ(PngSize(dir.ReadFile("last.png")), (std::pair<uint32_t, uint32_t>{640, 350}));
  }
}

TEST(Program, AScriptThatRunsOutEndsAsQuitDoes) {
  testing::DiscardedConsole console;
  Program<HeadlessFrontEnd> program({}, testing::StrictMachine(), console.console);
  program.frontEnd.SetEvents(ParseEventsText("key v\nwait 100\n").events);
  EXPECT_EQ(program.Run().status, 0);
  EXPECT_TRUE(program.frontEnd.Finished());
  EXPECT_EQ(program.machine.video.Mode(), kTextMode);
}

TEST(Program, AStartUpThatEndsAtOnceNeedsNoShutdownOrScreenshot) {
  EndingProgram program({"/?"});
  testing::ScratchDirectory dir;
  EXPECT_EQ(program.Run((dir / "last.png").string()).status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "last.png"));
}

}  // namespace
}  // namespace wv
