// Two runs of the real program on one file: the second is asked before it
// opens what the first has loaded, for as long as the first runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/run_wv.h"
#include "tests/window_run.h"

namespace wv {
namespace {

namespace fs = std::filesystem;
using testing::RunWv;
using testing::ScratchDirectory;
using testing::StateValue;

std::string Ramp(int count, int first) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += char((first + i) & 0xFF);
  return bytes;
}

// A run that has loaded a file and waits on its events, which come down a
// pipe that stays open until the test closes it or kills the run.
class HoldingRun {
 public:
  HoldingRun(const ScratchDirectory& dir, const std::string& environment, const std::string& file) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    wv = testing::StartWv(dir, {environment}, {"--headless", "--quiet", "--events", "-", file}, ends[0]);
    close(ends[0]);
    events = ends[1];
    const fs::path loaded = dir / ".held.json";
    const std::string line = "state " + loaded.string() + "\n";
    if (write(events, line.data(), line.size()) != ssize_t(line.size())) return;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(loaded) && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    held = fs::exists(loaded);
    fs::remove(loaded);
  }
  ~HoldingRun() {
    if (events >= 0) close(events);
    if (wv > 0) testing::WaitForExit(wv, std::chrono::seconds(20));
  }
  // The events end: the run ends as after Q.
  int End() {
    close(std::exchange(events, -1));
    return testing::WaitForExit(std::exchange(wv, 0), std::chrono::seconds(20));
  }
  void Kill() {
    kill(wv, SIGKILL);
    waitpid(std::exchange(wv, 0), nullptr, 0);
  }

  bool held = false;  // the file is loaded

 private:
  pid_t wv = 0;
  int events = -1;
};

class SecondEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.WriteFile("drum.raw", Ramp(3000, 0));
    dir.WriteFile("own.raw", Ramp(100, 7));
  }
  // The state after a run of the second editor on those events.
  std::string Second(const std::vector<std::string>& arguments, const std::string& events) {
    testing::WvStart start;
    start.environment = stateHome;
    const fs::path state = dir / ".second.json";
    const auto run = RunWv(dir, arguments, events + "state " + state.string() + "\n", start);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    return dir.ReadFile(".second.json");
  }
  std::vector<std::string> StateFiles() const {
    std::vector<std::string> names;
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(dir / "state" / "wavecarver", none))
      names.push_back(entry.path().filename().string());
    return names;
  }

  ScratchDirectory dir;
  const std::string stateHome = "XDG_STATE_HOME=" + (dir / "state").string();
};

// The question takes the key: `n` leaves the sample as it was (and marks
// nothing, as `n` alone would), `y` opens the file all the same. Once the
// first run is killed its lock is free: nothing is asked, and the lock file
// it left goes.
TEST_F(SecondEditor, IsAskedWhileTheFirstRunsAndNotOnceItIsKilled) {
  HoldingRun first(dir, stateHome, "drum.raw");
  ASSERT_TRUE(first.held) << dir.ReadFile(".stderr");
  const std::string kept = Second({"own.raw"}, "key l\ntext drum.raw\nkey ENTER\nkey n\n");
  EXPECT_EQ(StateValue(kept, "FileName"), "\"own.raw\"");
  EXPECT_EQ(StateValue(kept, "EditLen"), "100");
  EXPECT_EQ(StateValue(kept, "AreaEnd"), "-1");
  const std::string opened = Second({"own.raw"}, "key l\ntext drum.raw\nkey ENTER\nkey y\n");
  EXPECT_EQ(StateValue(opened, "FileName"), "\"drum.raw\"");
  EXPECT_EQ(StateValue(opened, "EditLen"), "3000");
  // Named on the command line, it is asked about the same way.
  const std::string refused = Second({"drum.raw"}, "key n\n");
  EXPECT_EQ(StateValue(refused, "FileName"), "\"noname\"");
  EXPECT_EQ(StateValue(refused, "EditLen"), "0");

  first.Kill();
  EXPECT_EQ(StateFiles().size(), 1u) << "the killed run's lock file stays, free";
  const std::string free = Second({"own.raw"}, "key l\ntext drum.raw\nkey ENTER\nkey n\n");
  EXPECT_EQ(StateValue(free, "FileName"), "\"drum.raw\"");
  EXPECT_EQ(StateValue(free, "AreaEnd"), "3000") << "n marked the whole sample: nothing was asked";
  EXPECT_TRUE(StateFiles().empty());
}

// A run that ends in order takes its lock file with it.
TEST_F(SecondEditor, IsNotAskedOnceTheFirstHasEnded) {
  HoldingRun first(dir, stateHome, "drum.raw");
  ASSERT_TRUE(first.held) << dir.ReadFile(".stderr");
  EXPECT_EQ(StateFiles().size(), 1u);
  EXPECT_EQ(first.End(), 0);
  EXPECT_TRUE(StateFiles().empty());
  const std::string free = Second({"drum.raw"}, "key n\n");
  EXPECT_EQ(StateValue(free, "FileName"), "\"drum.raw\"");
  EXPECT_EQ(StateValue(free, "AreaEnd"), "3000");
}

}  // namespace
}  // namespace wv
