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
  EXPECT_EQ(KeepUnsavedWork(wv.ed.files), "");
  DispatchCommand(wv.ed, 'D');
  DispatchCommand(wv.ed, kKeyCtrlZ);  // undone: as loaded again
  EXPECT_EQ(KeepUnsavedWork(wv.ed.files), "");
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
  wv.ed.sample.Speed = 22050;
  const std::vector<uint8_t> sample = GetBytes(wv.ed, 0, wv.ed.sample.EditLen);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wv.ed.sample.AreaBegin = c.areaBegin, wv.ed.sample.AreaEnd = c.areaEnd;
    const std::string kept = KeepUnsavedWork(wv.ed.files);
    ASSERT_NE(kept, "");
    EXPECT_EQ(fs::path(kept).parent_path(), dir / "state" / "wavecarver");
    EXPECT_TRUE(kept.ends_with("-tone.raw.wav")) << kept;
    EXPECT_EQ(dir.ReadFile(fs::relative(kept, dir.Path()).string()).substr(0, 4), "RIFF");
    testing::HeadlessEditor reloaded({kept});
    ASSERT_FALSE(reloaded.Start());
    EXPECT_EQ(reloaded.ed.sample.Speed, 22050);
    EXPECT_EQ(GetBytes(reloaded.ed, 0, reloaded.ed.sample.EditLen), sample);
    EXPECT_EQ(reloaded.ed.sample.AreaBegin, c.loadedBegin);
    EXPECT_EQ(reloaded.ed.sample.AreaEnd, c.loadedEnd);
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
    wv.ed.sample.FileName = c.fileName;
    const std::string kept = fs::path(KeepUnsavedWork(wv.ed.files)).filename().string();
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
  const std::string kept = KeepUnsavedWork(wv.ed.files);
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
  const std::vector<uint8_t> sample = GetBytes(wv.ed, 0, wv.ed.sample.EditLen);
  ASSERT_FALSE(WithEvents("text missing.raw\nkey ENTER\n", [&] { DispatchCommand(wv.ed, 'l'); }))
      << "the load waits on its message";
  ShutDown(wv.ed);
  const std::vector<std::string> names = Kept();
  ASSERT_EQ(names.size(), 1u);
  testing::HeadlessEditor reloaded({(dir / "state" / "wavecarver" / names[0]).string()});
  ASSERT_FALSE(reloaded.Start());
  EXPECT_EQ(GetBytes(reloaded.ed, 0, reloaded.ed.sample.EditLen), sample);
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
  EXPECT_EQ(reloaded.ed.sample.Speed, wv.ed.sample.Speed);
  EXPECT_EQ(GetBytes(reloaded.ed, 0, reloaded.ed.sample.EditLen), GetBytes(wv.ed, 0, wv.ed.sample.EditLen));
  EXPECT_EQ(reloaded.ed.sample.AreaBegin, 0);
  EXPECT_EQ(reloaded.ed.sample.AreaEnd, wv.ed.sample.EditLen);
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

struct ShellSignal {
  const char* name;
  int signal;
  const char* queued;  // keys the script hands over with those that open the shell
};

class SignalDuringTheShell : public UnsavedWork, public ::testing::WithParamInterface<ShellSignal> {};

// A signal that comes while the shell runs ends the run as soon as the shell
// is left, before the keys queued behind it: the work is kept as it was when
// the signal came, and the status names the signal.
TEST_P(SignalDuringTheShell, EndsTheRunBeforeTheQueuedKeys) {
  const ShellSignal& c = GetParam();
  dir.WriteFile("signalling-shell", "#!/bin/sh\nkill -" + std::to_string(c.signal) + " $PPID\nsleep 0.1\n");
  fs::permissions(dir / "signalling-shell", fs::perms::owner_exec, fs::perm_options::add);
  std::string shellByMenu = "key ESC\nkey HOME\n";  // the FILE menu's eighth item
  for (int item = 0; item < 7; ++item) shellByMenu += "key DOWN\n";
  shellByMenu += "key ENTER\n";
  testing::WvStart start;
  start.environment =
      "SHELL=" + (dir / "signalling-shell").string() + " XDG_STATE_HOME=" + (dir / "state").string();
  const testing::WvRun run = testing::RunWv(dir, {"tone.raw"}, "key D\n" + shellByMenu + c.queued, start);
  EXPECT_EQ(run.exitStatus, 128 + c.signal) << run.standardError;
  const std::vector<std::string> kept = Kept();
  ASSERT_EQ(kept.size(), 1u) << run.standardError;
  const std::string path = (dir / "state" / "wavecarver" / kept[0]).string();
  EXPECT_EQ(run.standardError, "wv: unsaved work kept in " + path + "\n");
  DispatchCommand(wv.ed, 'D');  // what the run did before the shell
  testing::HeadlessEditor reloaded({path});
  ASSERT_FALSE(reloaded.Start());
  EXPECT_EQ(GetBytes(reloaded.ed, 0, reloaded.ed.sample.EditLen), GetBytes(wv.ed, 0, wv.ed.sample.EditLen));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringTheShell,
                         ::testing::Values(ShellSignal{"Terminated", SIGTERM, "key t\n"},
                                           ShellSignal{"HungUp", SIGHUP, "key t\n"},
                                           ShellSignal{"Interrupted", SIGINT, "key t\n"},
                                           ShellSignal{"TerminatedBeforeAQuit", SIGTERM, "key Q\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Signals, HeadlessRunSignalled,
                         ::testing::Values(EndSignal{"Terminated", SIGTERM, "key D\n"},
                                           EndSignal{"HungUp", SIGHUP, "key D\n"},
                                           EndSignal{"Interrupted", SIGINT, "key D\n"},
                                           EndSignal{"TerminatedUnchanged", SIGTERM, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wv
