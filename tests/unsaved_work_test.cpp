#include "files/unsaved_work.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "files/sample_file.h"
#include "shell/dispatcher.h"
#include "shell/editing.h"
#include "shell/startup.h"
#include "tests/file_fixture.h"
#include "tests/picture_file.h"
#include "tests/run_wv.h"
#include "tests/sample_bytes.h"
#include "tests/window_run.h"
#include "ui/screen.h"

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
    // The real program's runs below load tone.raw as well: this editor only
    // works out what they did, and holds no lock that would ask them.
    wv.ed.files.guard.lock.Release();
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
  // The real program's environment with nowhere to keep the work: files
  // where the state directory and the temporary one would be.
  std::vector<std::string> NowhereToKeep() const {
    dir.WriteFile("state-file", "");
    dir.WriteFile("tmp-file", "");
    return {"XDG_STATE_HOME=" + (dir / "state-file").string(), "TMPDIR=" + (dir / "tmp-file").string()};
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
  // change: the script's keys before the run; environment: what the run
  // has beside a state directory of its own.
  pid_t StartSoundRun(const std::string& change, std::vector<std::string> environment = {}) {
    dir.WriteFile(".events", change + "key n\nkey e\nwait 10\nstate .state.json\nwait 100000000\nkey Q\n");
    environment.insert(environment.begin(), "XDG_STATE_HOME=" + (dir / "state").string());
    return Started(testing::StartWv(dir, environment, {"--headless", "--events", ".events", "tone.raw"}));
  }
  // The run once its loop plays.
  pid_t Started(pid_t run) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(dir / ".state.json") && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(fs::exists(dir / ".state.json")) << dir.ReadFile(".stderr");
    return run;
  }
  // The one file kept, said on standard error, holds the sample as `key D`
  // left it, at its speed, the whole of it marked as the loop.
  void ExpectKeptAsTheRunLeftIt() {
    const std::vector<std::string> kept = Kept();
    ASSERT_EQ(kept.size(), 1u) << dir.ReadFile(".stderr");
    const std::string path = (dir / "state" / "wavecarver" / kept[0]).string();
    EXPECT_NE(dir.ReadFile(".stderr").find("wv: unsaved work kept in " + path + "\n"), std::string::npos)
        << dir.ReadFile(".stderr");
    DispatchCommand(wv.ed, 'D');  // what the run did
    testing::HeadlessEditor reloaded({path});
    ASSERT_FALSE(reloaded.Start());
    EXPECT_EQ(reloaded.ed.sample.Speed, wv.ed.sample.Speed);
    EXPECT_EQ(GetBytes(reloaded.ed, 0, reloaded.ed.sample.EditLen), GetBytes(wv.ed, 0, wv.ed.sample.EditLen));
    EXPECT_EQ(reloaded.ed.sample.AreaBegin, 0);
    EXPECT_EQ(reloaded.ed.sample.AreaEnd, wv.ed.sample.EditLen);
  }
};

struct EndSignal {
  const char* name;
  int signal;
  const char* change;
};

// Each end signal, after a change.
std::vector<EndSignal> EndSignalsAfterAChange() {
  const char* const change = "key D\n";
  return {
      {"Terminated", SIGTERM, change}, {"HungUp", SIGHUP, change},         {"Interrupted", SIGINT, change},
      {"Quit", SIGQUIT, change},       {"UserSignal1", SIGUSR1, change},   {"UserSignal2", SIGUSR2, change},
      {"AlarmClock", SIGALRM, change}, {"ProcessorTime", SIGXCPU, change}, {"PowerFailure", SIGPWR, change},
  };
}

class HeadlessRunSignalled : public SignalledRun, public ::testing::WithParamInterface<EndSignal> {};

// A signal in the middle of the run ends it through the shutdown: a changed
// sample is kept as Q keeps it, its area as the loop, and the exit status
// names the signal.
TEST_P(HeadlessRunSignalled, EndsItAsQuitDoesAndKeepsTheWork) {
  const EndSignal& end = GetParam();
  const pid_t run = StartSoundRun(end.change);
  kill(run, end.signal);
  EXPECT_EQ(testing::WaitForExit(run, std::chrono::seconds(20)), 128 + end.signal);
  if (*end.change) {
    ExpectKeptAsTheRunLeftIt();
  } else {
    EXPECT_TRUE(Kept().empty());
    EXPECT_EQ(dir.ReadFile(".stderr"), "");
  }
}

// Started with the end signals ignored, as nohup ignores a hang-up: they
// change nothing, and the run goes on until one not ignored ends it.
TEST_F(SignalledRun, EndSignalsIgnoredFromTheStartStayIgnored) {
  testing::IgnoredEndSignals ignored(SIGTERM);
  const pid_t run = StartSoundRun("key D\n");
  ignored.Restore();
  for (const int signal : testing::kEndSignals)
    if (signal != SIGTERM) kill(run, signal);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(waitpid(run, nullptr, WNOHANG), 0) << "an ignored signal ended the run";
  kill(run, SIGTERM);
  EXPECT_EQ(testing::WaitForExit(run, std::chrono::seconds(20)), 128 + SIGTERM);
  ExpectKeptAsTheRunLeftIt();
}

// The window's run, on a private X server, ends the same way.
class WindowRunSignalled : public SignalledRun, public ::testing::WithParamInterface<EndSignal> {
 protected:
  void SetUp() override {
    SignalledRun::SetUp();
    const std::string missing = testing::Xvfb::Missing();
    if (!missing.empty()) GTEST_SKIP() << missing;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
  }
  testing::Xvfb x;
};

TEST_P(WindowRunSignalled, EndsItAsQuitDoesAndKeepsTheWork) {
  const EndSignal& end = GetParam();
  dir.WriteFile(".events", std::string(end.change) + "key n\nkey e\nwait 10\nstate .state.json\n");
  const pid_t run =
      Started(testing::StartWv(dir,
                               {"DISPLAY=" + x.Display(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER",
                                "XDG_STATE_HOME=" + (dir / "state").string()},
                               {"--events", ".events", "tone.raw"}));
  kill(run, end.signal);
  EXPECT_EQ(testing::WaitForExit(run, std::chrono::seconds(20)), 128 + end.signal) << dir.ReadFile(".stderr");
  ExpectKeptAsTheRunLeftIt();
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

std::vector<EndSignal> EndSignalsAndAnUnchangedEnd() {
  std::vector<EndSignal> ends = EndSignalsAfterAChange();
  ends.push_back({"TerminatedUnchanged", SIGTERM, ""});
  return ends;
}

INSTANTIATE_TEST_SUITE_P(Signals, HeadlessRunSignalled, ::testing::ValuesIn(EndSignalsAndAnUnchangedEnd()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Signals, WindowRunSignalled, ::testing::ValuesIn(EndSignalsAfterAChange()),
                         [](const auto& info) { return std::string(info.param.name); });

// The temporary directory of these tests is their own scratch one too.
class UnsavedWorkPlaces : public UnsavedWork {
 protected:
  void SetUp() override {
    UnsavedWork::SetUp();
    if (const char* old = std::getenv("TMPDIR")) savedTemporary = old;
    MakeTemporary();
  }
  void TearDown() override {
    if (savedTemporary)
      setenv("TMPDIR", savedTemporary->c_str(), 1);
    else
      unsetenv("TMPDIR");
    UnsavedWork::TearDown();
  }
  void MakeTemporary() {
    fs::create_directory(dir / "tmp");
    setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  }
  // Files in both places, and their names.
  std::vector<std::string> EverythingKept() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::path& where : {dir / "state", dir / "tmp"})
      for (const auto& entry : fs::recursive_directory_iterator(where, error))
        if (!entry.is_directory()) names.push_back(fs::relative(entry.path(), dir.Path()).string());
    return names;
  }
  std::optional<std::string> savedTemporary;
};

// The work goes into the state directory, else into the temporary one, else
// nowhere: then nothing is left half written in either.
TEST_F(UnsavedWorkPlaces, TheTemporaryDirectoryTakesTheWorkWhenTheStateDirectoryCannot) {
  const struct Case {
    const char* name;
    bool stateIsAFile, temporaryIsAFile;
    int64_t diskRoom;   // -1: no limit
    const char* place;  // where the work goes; nullptr: nowhere
  } cases[] = {
      {"a file where the state directory would be", true, false, -1, "tmp"},
      {"and one where the temporary directory would be", true, true, -1, nullptr},
      {"a full disk", false, false, 0, nullptr},
  };
  DispatchCommand(wv.ed, 'D');
  const std::vector<uint8_t> sample = GetBytes(wv.ed, 0, wv.ed.sample.EditLen);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The state directory the start made for its locks gives way to a file.
    if (c.stateIsAFile) fs::remove_all(dir / "state"), dir.WriteFile("state", "");
    if (c.temporaryIsAFile) fs::remove(dir / "tmp"), dir.WriteFile("tmp", "");
    wv.machine.dos.diskRoom = c.diskRoom;
    const std::string kept = KeepUnsavedWork(wv.ed.files);
    wv.machine.dos.diskRoom = -1;
    if (c.place) {
      EXPECT_EQ(fs::path(kept).parent_path(), dir / c.place);
      testing::HeadlessEditor reloaded({kept});
      ASSERT_FALSE(reloaded.Start());
      EXPECT_EQ(GetBytes(reloaded.ed, 0, reloaded.ed.sample.EditLen), sample);
      fs::remove(kept);
    } else {
      EXPECT_EQ(kept, "");
    }
    EXPECT_TRUE(HasUnsavedWork(wv.ed.files));
    EXPECT_EQ(EverythingKept(), std::vector<std::string>{}) << "something was left";
    fs::remove_all(dir / "state"), fs::remove_all(dir / "tmp");
    MakeTemporary();
  }
}

// Root writes into any directory, so a state directory that is not
// writable is tried by a plain user, in a child: the work goes into the
// temporary directory, or nowhere when that is not writable either.
TEST_F(UnsavedWorkPlaces, AStateDirectoryThatIsNotWritableSendsTheWorkToTheTemporaryOne) {
  constexpr uid_t kPlainUser = 65534;
  fs::permissions(dir.Path(), fs::perms::all);
  fs::create_directories(dir / "state" / "wavecarver");
  DispatchCommand(wv.ed, 'D');
  for (const bool temporaryWritable : {true, false}) {
    SCOPED_TRACE(temporaryWritable ? "a writable temporary directory" : "neither writable");
    ASSERT_EQ(chown((dir / "tmp").c_str(), temporaryWritable ? kPlainUser : 0, 0), 0);
    const pid_t child = fork();
    if (child == 0) {
      if (setgid(kPlainUser) != 0 || setuid(kPlainUser) != 0) _exit(10);
      const std::string kept = KeepUnsavedWork(wv.ed.files);
      if (temporaryWritable && fs::path(kept).parent_path() != dir / "tmp") _exit(11);
      if (!temporaryWritable && !kept.empty()) _exit(12);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no plain user, 11: not in the temporary directory, 12: kept";
    EXPECT_EQ(EverythingKept().size(), temporaryWritable ? 1u : 0u);
    for (const auto& entry : fs::directory_iterator(dir / "tmp")) fs::remove(entry.path());
  }
}

struct LostEnd {
  const char* name;
  const char* events;
  int status;
  bool lost;  // the message on standard error
};

class HeadlessRunWithNowhereToKeep : public UnsavedWork, public ::testing::WithParamInterface<LostEnd> {};

// Headless, nobody is there to ask: a run that would end well with work it
// cannot keep ends with the message and status 3, as after an error; one that
// ends otherwise keeps its own status and says so too.
TEST_P(HeadlessRunWithNowhereToKeep, EndsWithTheMessage) {
  const LostEnd& c = GetParam();
  std::string environment;
  for (const std::string& e : NowhereToKeep()) environment += e + " ";
  testing::WvStart start;
  start.environment = environment;
  const testing::WvRun run = testing::RunWv(dir, {"tone.raw"}, c.events, start);
  EXPECT_EQ(run.exitStatus, c.status);
  EXPECT_EQ(run.standardError, c.lost ? "wv: Unsaved work cannot be kept!\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Ends, HeadlessRunWithNowhereToKeep,
                         ::testing::Values(LostEnd{"Quit", "key D\nkey Q\n", 3, true},
                                           LostEnd{"ScriptRunOut", "key D\n", 3, true},
                                           LostEnd{"QuitUnchanged", "key Q\n", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A signal cannot ask: the run ends with the signal's status, and the
// message says what was lost.
TEST_F(SignalledRun, WithNowhereToKeepTheWorkItEndsWithTheSignalsStatusAndTheMessage) {
  const pid_t run = StartSoundRun("key D\n", NowhereToKeep());
  kill(run, SIGUSR1);
  EXPECT_EQ(testing::WaitForExit(run, std::chrono::seconds(20)), 128 + SIGUSR1);
  EXPECT_EQ(dir.ReadFile(".stderr"), "wv: Unsaved work cannot be kept!\n");
}

// In the window someone is there to ask: Q, and a close in the main screen,
// ask before they lose work that cannot be kept. `n` goes back to the editor,
// which takes the window's close again; `y` quits without the work.
TEST_F(UnsavedWork, TheWindowAsksBeforeAQuitOrACloseLosesTheWork) {
  const std::string missing = testing::Xvfb::Missing({"xdotool"});
  if (!missing.empty()) GTEST_SKIP() << missing;
  testing::Xvfb x;
  ASSERT_TRUE(x.Start()) << "Xvfb did not start";
  dir.WriteFile(".events",
                "key D\nkey Q\nwait 300\nscreenshot .asked.png\n"
                "key n\nwait 300\nscreenshot .back.png\n"
                // The test closes the window meanwhile.
                "wait 3000\nscreenshot .asked-again.png\nkey y\n");
  std::vector<std::string> environment = NowhereToKeep();
  environment.insert(environment.end(),
                     {"DISPLAY=" + x.Display(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER"});
  const pid_t run = testing::StartWv(dir, environment, {"--events", ".events", "tone.raw"});
  const std::string window = testing::FindWindow(x);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(dir / ".back.png") && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(dir / ".back.png")) << dir.ReadFile(".stderr");
  ASSERT_TRUE(testing::CloseWindow(x.Display(), window));
  EXPECT_EQ(testing::WaitForExit(run, std::chrono::seconds(20)), 0) << dir.ReadFile(".stderr");
  const std::string question = "Unsaved work cannot be kept! Quit anyway (Y/N)?";
  const auto shown = [&](const char* screenshot) {
    return testing::TextInPicture(testing::ReadPng((dir / screenshot).string()),
                                  40 - int(question.size()) / 2, 14, int(question.size()), TextNormal);
  };
  EXPECT_EQ(shown(".asked.png"), question) << "Q";
  EXPECT_NE(shown(".back.png"), question) << "n";
  EXPECT_EQ(shown(".asked-again.png"), question) << "the close";
  EXPECT_NE(dir.ReadFile(".stderr").find("wv: Unsaved work cannot be kept!\n"), std::string::npos);
}

}  // namespace
}  // namespace wv
