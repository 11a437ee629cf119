// Faults from outside, on the real program: killed while it saves, the
// window closed at awkward moments, no sound devices at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/run_wv.h"
#include "tests/window_run.h"

namespace wv {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;
using testing::StartWv;
using testing::WaitForExit;

std::string Pattern(size_t count, int step) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = char((i * step + i / 4093) & 0xFF);
  return bytes;
}

// Names in the directory that are not hidden, and whether any hidden one
// other than the runner's own is there.
std::vector<std::string> VisibleNames(const fs::path& where, bool& strayHidden) {
  std::vector<std::string> names;
  strayHidden = false;
  for (const auto& entry : fs::directory_iterator(where)) {
    const std::string name = entry.path().filename().string();
    if (name[0] != '.')
      names.push_back(name);
    else if (name != ".stdout" && name != ".stderr" && name.rfind(".events", 0) != 0 &&
             name.rfind(".state", 0) != 0)
      strayHidden = true;
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The program holds the new file open, still without a name, in where.
bool SaveUnderWay(pid_t wv, const fs::path& where) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(wv) + "/fd", error)) {
    const std::string target = fs::read_symlink(entry.path(), error).string();
    if (target.rfind(where.string() + "/", 0) == 0 && target.find("(deleted)") != std::string::npos)
      return true;
  }
  return false;
}

// A whole EMS store saved over an older file, the program killed with no
// warning: afterwards the name holds the old bytes or the new ones, whole,
// and nothing else is left beside it.
TEST(EndToEndFaults, AKillDuringASaveLeavesTheOldFileOrTheNewOneWhole) {
  const std::string fresh = Pattern(255 * 65536 - 16, 7), old = Pattern(3000000, 3);
  // -1: killed as soon as it starts, before the save; the longest lets the
  // save finish.
  const int delaysMicros[] = {-1, 0, 200, 1000, 3000, 10000, 2000000};
  int killedMidSave = 0, oldWhole = 0, newWhole = 0;
  for (const int delay : delaysMicros) {
    SCOPED_TRACE(delay);
    ScratchDirectory dir;
    dir.WriteFile("big.raw", fresh);
    dir.WriteFile("old.raw", old);
    dir.WriteFile(".events", "key s\ntext old.raw\nkey ENTER\nkey y\nkey Q\n");
    const pid_t wv = StartWv(dir, {}, {"--headless", "--events", ".events", "/E", "big.raw"});
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool ended = false;
    while (delay >= 0 && !SaveUnderWay(wv, dir.Path()) && std::chrono::steady_clock::now() < giveUp &&
           !(ended = waitpid(wv, nullptr, WNOHANG) == wv))
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    std::this_thread::sleep_for(std::chrono::microseconds(std::max(delay, 0)));
    killedMidSave += SaveUnderWay(wv, dir.Path());
    if (!ended) kill(wv, SIGKILL), waitpid(wv, nullptr, 0);
    const std::string after = dir.ReadFile("old.raw");
    EXPECT_TRUE(after == old || after == fresh) << "old.raw has " << after.size() << " bytes";
    bool strayHidden = false;
    EXPECT_EQ(VisibleNames(dir.Path(), strayHidden), (std::vector<std::string>{"big.raw", "old.raw"}));
    EXPECT_FALSE(strayHidden) << "a temporary was left";
    oldWhole += after == old, newWhole += after == fresh;
  }
  // Without a kill in the middle of a save the test proved nothing.
  EXPECT_GT(killedMidSave, 0);
  std::printf("%d kills, %d during the save; afterwards %d old files, %d new ones\n",
              int(std::size(delaysMicros)), killedMidSave, oldWhole, newWhole);
}

struct CloseCase {
  const char* name;
  const char* events;  // leads up to the moment; a state line marks it
};

class WindowClosed : public testing::WindowTest, public ::testing::WithParamInterface<CloseCase> {};

// The close button, at any moment: the program ends as Q ends it, and writes
// nothing half.
TEST_P(WindowClosed, EndsTheProgramAsQuitDoesAndWritesNothing) {
  ScratchDirectory dir, stateHome;
  const std::string old = Pattern(13000 * 20, 5);  // twenty seconds at the start speed
  dir.WriteFile("old.raw", old);
  dir.WriteFile("close.events", std::string(GetParam().events) + "wait 300\nstate .state.json\n");
  const pid_t wv = StartWv(dir,
                           {"DISPLAY=" + x.Display(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER",
                            "XDG_STATE_HOME=" + stateHome.Path().string()},
                           {"--events", "close.events", "old.raw"});
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(dir / ".state.json") && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(dir / ".state.json")) << dir.ReadFile(".stderr");
  ASSERT_TRUE(testing::CloseWindow(x.Display(), testing::FindWindow(x)));
  EXPECT_EQ(WaitForExit(wv, std::chrono::seconds(20)), 0) << dir.ReadFile(".stderr");
  EXPECT_EQ(dir.ReadFile("old.raw"), old);
  bool strayHidden = false;
  EXPECT_EQ(VisibleNames(dir.Path(), strayHidden), (std::vector<std::string>{"close.events", "old.raw"}));
  EXPECT_FALSE(strayHidden);
  // Only a changed sample is kept, and then once.
  const bool changed = std::string(GetParam().events).find("key D") != std::string::npos;
  std::error_code none;
  const auto kept =
      std::distance(fs::directory_iterator(stateHome / "wavecarver", none), fs::directory_iterator());
  EXPECT_EQ(kept, changed ? 1 : 0);
  EXPECT_EQ(dir.ReadFile(".stderr").find("wv: unsaved work kept in ") != std::string::npos, changed);
}

INSTANTIATE_TEST_SUITE_P(AtAnyMoment, WindowClosed,
                         ::testing::Values(CloseCase{"DuringASoundRun", "key w\n"},
                                           CloseCase{"InTheSaveDialog", "key s\ntext new.raw\n"},
                                           CloseCase{"AtTheOverwriteQuestion",
                                                     "key s\ntext old.raw\nkey ENTER\n"},
                                           CloseCase{"InANumberPrompt", "key n\nkey J\ntext 50\n"},
                                           CloseCase{"AfterAChange", "key D\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window on a private X server.
class EndToEndFaultsInWindow : public testing::WindowTest {};

// No sound driver works at all: no card and no microphone. Runs follow the
// wall clock, the digitizer records silence and says why, once.
TEST_F(EndToEndFaultsInWindow, WithoutAnySoundDeviceTheDigitizerRecordsSilence) {
  ScratchDirectory dir;
  dir.WriteFile("record.events",
                "wait 300\nkey 0\nwait 300\nkey x\nkey 0\nwait 200\nkey x\nkey s\ntext rec.raw\nkey ENTER\n"
                "wait 300\nkey Q\n");
  const pid_t wv = StartWv(dir, {"DISPLAY=" + x.Display(), "SDL_AUDIODRIVER=nosuchdriver", "SDL_VIDEODRIVER"},
                           {"--events", "record.events"});
  EXPECT_EQ(WaitForExit(wv, std::chrono::seconds(30)), 0) << dir.ReadFile(".stderr");
  const std::string recorded = dir.ReadFile("rec.raw");
  ASSERT_GT(recorded.size(), 1000u);
  EXPECT_EQ(recorded, std::string(recorded.size(), char(128)));
  const std::string err = dir.ReadFile(".stderr");
  const std::string warning = "no sound input";
  ASSERT_NE(err.find(warning), std::string::npos) << err;
  EXPECT_EQ(err.find(warning, err.find(warning) + 1), std::string::npos) << err;
}

}  // namespace
}  // namespace wv
