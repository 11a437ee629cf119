#include "files/unsaved_work.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "files/sample_file.h"
#include "shell/dispatcher.h"
#include "shell/editing.h"
#include "shell/startup.h"
#include "tests/file_fixture.h"
#include "tests/run_wv.h"
#include "tests/sample_bytes.h"
#include "tests/window_run.h"

namespace wv {
namespace {

namespace fs = std::filesystem;
using testing::GetBytes;
using testing::RandomBytes;

// The state directory of these tests is their own scratch one.
class UnsavedWork : public testing::InScratchDirectory {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_STATE_HOME");
    if (old) saved = old;
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    dir.WriteFile("tone.raw", std::string(3000, '\x20') + std::string(3000, '\xE0'));
    Start({"tone.raw"});
  }
  void TearDown() override { setenv("XDG_STATE_HOME", saved.c_str(), 1); }
  std::vector<std::string> Kept() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir / "state" / "wavecarver", error))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string saved;
};

TEST_F(UnsavedWork, NothingIsKeptOfASampleAsLoadedOrSaved) {
  EXPECT_EQ(KeepUnsavedWork(wv.ed), "");
  DispatchCommand(wv.ed, 'D');
  DispatchCommand(wv.ed, kKeyCtrlZ);  // undone: as loaded again
  EXPECT_EQ(KeepUnsavedWork(wv.ed), "");
  EXPECT_TRUE(Kept().empty());
}

// The marked area comes back as the loop a save writes; an area that is no
// loop of the sample (none, or past its end) comes back as no area.
TEST_F(UnsavedWork, AChangedSampleIsKeptAsAWaveAtItsSpeedAndLoadsBack) {
  struct Case {
    const char* name;
    int32_t areaBegin, areaEnd;  // marked before the end
    int32_t loadedBegin, loadedEnd;
  } cases[] = {
      {"an area", 1000, 4500, 1000, 4500},
      {"no area", -1, -1, -1, -1},
      {"an area past the end", 1000, 7000, -1, -1},
  };
  DispatchCommand(wv.ed, 'D');
  wv.ed.Speed = 22050;
  const std::vector<uint8_t> sample = GetBytes(wv.ed, 0, wv.ed.EditLen);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wv.ed.AreaBegin = c.areaBegin, wv.ed.AreaEnd = c.areaEnd;
    const std::string kept = KeepUnsavedWork(wv.ed);
    ASSERT_NE(kept, "");
    EXPECT_EQ(fs::path(kept).parent_path(), dir / "state" / "wavecarver");
    EXPECT_TRUE(kept.ends_with("-tone.raw.wav")) << kept;
    EXPECT_EQ(dir.ReadFile(fs::relative(kept, dir.Path()).string()).substr(0, 4), "RIFF");
    testing::HeadlessEditor reloaded({kept});
    ASSERT_FALSE(reloaded.Start());
    EXPECT_EQ(reloaded.ed.Speed, 22050);
    EXPECT_EQ(GetBytes(reloaded.ed, 0, reloaded.ed.EditLen), sample);
    EXPECT_EQ(reloaded.ed.AreaBegin, c.loadedBegin);
    EXPECT_EQ(reloaded.ed.AreaEnd, c.loadedEnd);
    fs::remove(kept);  // the next one takes the same name
  }
}

// A name that is a WAV file's already keeps its ending, letter case and all.
TEST_F(UnsavedWork, TheKeptFileEndsInOneWav) {
  const struct {
    const char* fileName;
    const char* kept;  // the end of the kept file's name
  } cases[] = {
      {"tone.raw", "-tone.raw.wav"}, {"dir/tone.wav", "-tone.wav"},   {"TONE.WAV", "-TONE.WAV"},
      {"tone.Wav", "-tone.Wav"},     {"tone.wave", "-tone.wave.wav"},
  };
  DispatchCommand(wv.ed, 'D');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName);
    wv.ed.FileName = c.fileName;
    const std::string kept = fs::path(KeepUnsavedWork(wv.ed)).filename().string();
    EXPECT_TRUE(kept.ends_with(c.kept)) << kept;
    EXPECT_EQ(kept.size(), std::string("YYYYMMDD-HHMMSS").size() + std::strlen(c.kept)) << kept;
  }
}

// Older ones are recognised in any letter case.
TEST_F(UnsavedWork, OnlyTheNewestTenAreKept) {
  fs::create_directories(dir / "state" / "wavecarver");
  for (int i = 0; i < 12; ++i)
    dir.WriteFile("state/wavecarver/2000010" + std::to_string(i / 10) + "-00000" + std::to_string(i % 10) +
                      (i % 2 ? "-old.WAV" : "-old.wav"),
                  "x");
  dir.WriteFile("state/wavecarver/notes.txt", "not ours");
  DispatchCommand(wv.ed, 'D');
  const std::string kept = KeepUnsavedWork(wv.ed);
  const std::vector<std::string> names = Kept();
  ASSERT_EQ(names.size(), size_t(kKeptRecoveries + 1));
  EXPECT_EQ(names.front(), "20000100-000003-old.WAV") << "the three oldest went";
  EXPECT_EQ(names.back(), "notes.txt");
  EXPECT_EQ(names[names.size() - 2], fs::path(kept).filename().string());
}

// The program ends while a load that failed waits on its message, the
// sample emptied for it: the sample comes back before it is kept.
TEST_F(UnsavedWork, AnEndInTheMiddleOfALoadKeepsTheSampleItHadEmptied) {
  DispatchCommand(wv.ed, 'D');
  const std::vector<uint8_t> sample = GetBytes(wv.ed, 0, wv.ed.EditLen);
  ASSERT_FALSE(WithEvents("text missing.raw\nkey ENTER\n", [&] { DispatchCommand(wv.ed, 'l'); }))
      << "the load waits on its message";
  ShutDown(wv.ed);
  const std::vector<std::string> names = Kept();
  ASSERT_EQ(names.size(), 1u);
  testing::HeadlessEditor reloaded({(dir / "state" / "wavecarver" / names[0]).string()});
  ASSERT_FALSE(reloaded.Start());
  EXPECT_EQ(GetBytes(reloaded.ed, 0, reloaded.ed.EditLen), sample);
}

// On the real program: Q quits at once as before, a line on standard error
// says where the work went, standard output is what it was.
TEST_F(UnsavedWork, QuittingWithChangesSaysWhereTheyWent) {
  const auto run = [&](const char* events) { return testing::RunWv(dir, {"tone.raw"}, events); };
  setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  const testing::WvRun unchanged = run("key Q\n");
  EXPECT_EQ(unchanged.standardError, "");
  EXPECT_TRUE(Kept().empty());
  const testing::WvRun changed = run("key D\nkey Q\n");
  EXPECT_EQ(changed.exitStatus, 0);
  EXPECT_EQ(changed.standardOutput, unchanged.standardOutput);
  ASSERT_EQ(Kept().size(), 1u);
  EXPECT_EQ(changed.standardError,
            "wv: unsaved work kept in " + (dir / "state" / "wavecarver" / Kept()[0]).string() + "\n");
}

// The real program in a scripted run that is under way (a loop that plays
// until a key), the whole sample marked.
class SignalledRun : public UnsavedWork {
 protected:
  // change: the script's keys before the run.
  pid_t StartSoundRun(const std::string& change) {
    dir.WriteFile(".events", change + "key n\nkey e\nwait 10\nstate .state.json\nwait 100000000\nkey Q\n");
    const pid_t run = testing::StartWv(dir, {"XDG_STATE_HOME=" + (dir / "state").string()},
                                       {"--headless", "--events", ".events", "tone.raw"});
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(dir / ".state.json") && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(fs::exists(dir / ".state.json")) << dir.ReadFile(".stderr");
    return run;
  }
};

struct EndSignal {
  const char* name;
  int signal;
  const char* change;
};

class HeadlessRunSignalled : public SignalledRun, public ::testing::WithParamInterface<EndSignal> {};

// A signal in the middle of the run ends it through the shutdown: a changed
// sample is kept as Q keeps it, its area as the loop, and the exit status
// names the signal.
TEST_P(HeadlessRunSignalled, EndsItAsQuitDoesAndKeepsTheWork) {
  const EndSignal& end = GetParam();
  const pid_t run = StartSoundRun(end.change);
  kill(run, end.signal);
  EXPECT_EQ(testing::WaitForExit(run, std::chrono::seconds(20)), 128 + end.signal);
  const std::vector<std::string> kept = Kept();
  if (!*end.change) {
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(dir.ReadFile(".stderr"), "");
    return;
  }
  ASSERT_EQ(kept.size(), 1u) << dir.ReadFile(".stderr");
  const std::string path = (dir / "state" / "wavecarver" / kept[0]).string();
  EXPECT_EQ(dir.ReadFile(".stderr"), "wv: unsaved work kept in " + path + "\n");
  DispatchCommand(wv.ed, 'D');  // what the run did
  testing::HeadlessEditor reloaded({path});
  ASSERT_FALSE(reloaded.Start());
  EXPECT_EQ(reloaded.ed.Speed, wv.ed.Speed);
  EXPECT_EQ(GetBytes(reloaded.ed, 0, reloaded.ed.EditLen), GetBytes(wv.ed, 0, wv.ed.EditLen));
  EXPECT_EQ(reloaded.ed.AreaBegin, 0);
  EXPECT_EQ(reloaded.ed.AreaEnd, wv.ed.EditLen);
}

// Started with hang-ups ignored, as nohup starts it: a hang-up changes
// nothing, and the run goes on until something else ends it.
TEST_F(SignalledRun, AHangUpIgnoredFromTheStartStaysIgnored) {
  struct sigaction ignore {
  }, was{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &was);
  const pid_t run = StartSoundRun("key D\n");
  sigaction(SIGHUP, &was, nullptr);
  kill(run, SIGHUP);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(waitpid(run, nullptr, WNOHANG), 0) << "the hang-up ended the run";
  kill(run, SIGTERM);
  EXPECT_EQ(testing::WaitForExit(run, std::chrono::seconds(20)), 128 + SIGTERM);
  EXPECT_EQ(Kept().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Signals, HeadlessRunSignalled,
                         ::testing::Values(EndSignal{"Terminated", SIGTERM, "key D\n"},
                                           EndSignal{"HungUp", SIGHUP, "key D\n"},
                                           EndSignal{"Interrupted", SIGINT, "key D\n"},
                                           EndSignal{"TerminatedUnchanged", SIGTERM, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wv
