// The journal on the real program: killed at any moment of a session of
// edits, and ended by every signal and fault from outside, what the next
// start brings back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "document/sample_journal.h"
#include "files/unsaved_work.h"
#include "host/journal_file.h"
#include "shell/work_recovery.h"
#include "tests/file_fixture.h"
#include "tests/sample_bytes.h"
#include "tests/window_run.h"

namespace wv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::HeadlessEditor;
using testing::ScratchDirectory;

// A pool that a whole loaded file fills, small enough for many sessions.
constexpr int kEmsKilobytes = 2048;
// The kills of the session test, at moments a seeded generator draws.
constexpr int kKills = 100;
constexpr uint32_t kKillSeed = 24;
// The journal is durable within this of a change.
constexpr auto kDurableWithin = std::chrono::seconds(1);
constexpr auto kPoll = std::chrono::microseconds(200);

// Effects over the full store, a cut, a paste, a resample (S), merges and a
// load: each line one command, as each key and each mouse move is one to the
// editor.
const char* const kSession[] = {
    "key n\n",
    "key N\n",
    "mouse 100 100 1\n",
    "mouse 150 100 1\n",
    "mouse 150 100 0\n",
    "key DEL\n",
    "key INS\n",
    "key S\ntext 11000\nkey ENTER\n",
    "key y\ntext m.raw\nkey ENTER\n",
    "key l\ntext other.raw\nkey ENTER\n",
    "key y\ntext m.raw\nkey ENTER\n",
    "key n\n",
    "key W\n",
};
constexpr size_t kCommands = std::size(kSession);

// Where the view's record holds View End and Zoom (ui/view.h).
constexpr size_t kViewEndField = 1, kZoomField = 2;

struct SampleState {
  std::vector<uint8_t> bytes;
  StepValues values;
  bool unsaved = false;
  // View End and Zoom are what the waveform's redraw made of the view, and
  // a key that comes before it is done cuts it short: a command's state is
  // the same whichever of the two it left.
  bool operator==(const SampleState& o) const {
    StepValues mine = values, theirs = o.values;
    for (StepValues* v : {&mine, &theirs}) v->view[kViewEndField] = v->view[kZoomField] = 0;
    return bytes == o.bytes && mine == theirs;
  }
};

SampleState StateOf(Editor& ed) {
  return {testing::GetBytes(ed, 0, ed.sample.EditLen), CurrentValues(ed.undo), HasUnsavedWork(ed.files)};
}

// How a state compares with each of those given, for a failure's message.
std::string Likeness(const SampleState& state, const std::vector<SampleState>& states) {
  std::ostringstream text;
  const StepValues& a = state.values;
  for (size_t i = 0; i < states.size(); ++i) {
    const StepValues& b = states[i].values;
    text << "\n"
         << i << ": bytes " << (state.bytes == states[i].bytes ? "same" : "differ") << ", lengths "
         << a.EditLen << "/" << b.EditLen << " free " << a.EditFree << "/" << b.EditFree << ", area "
         << a.AreaBegin << "-" << a.AreaEnd << "/" << b.AreaBegin << "-" << b.AreaEnd << ", view "
         << a.view[0] << " " << a.view[3] << "/" << b.view[0] << " " << b.view[3] << ", speed " << a.Speed
         << "/" << b.Speed << ", " << a.FileName << "/" << b.FileName;
  }
  return text.str();
}

std::vector<std::string> Arguments(const std::vector<std::string>& more) {
  std::vector<std::string> arguments{"--headless", "--events", "-", "--ems-kb", std::to_string(kEmsKilobytes),
                                     "/E",         "/C8"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

MachineSettings Settings() {
  MachineSettings settings = testing::StrictMachine();
  settings.emsKilobytes = kEmsKilobytes;
  return settings;
}

// Files in the state directory but those named.
std::vector<std::string> StateFiles(const fs::path& stateHome, const std::string& but = "") {
  std::vector<std::string> names;
  std::error_code none;
  for (const auto& entry : fs::directory_iterator(stateHome / "wavecarver", none))
    if (entry.path().string() != but) names.push_back(entry.path().filename().string());
  return names;
}

// The program fed its events through a pipe, as a person types them.
class FedRun {
 public:
  FedRun(const ScratchDirectory& dir, const fs::path& stateHome, const std::vector<std::string>& arguments) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    pid = testing::StartWv(dir, {"XDG_STATE_HOME=" + stateHome.string()}, Arguments(arguments), ends[0]);
    close(ends[0]);
    feed = ends[1];
  }
  ~FedRun() {
    if (feed >= 0) close(feed);
    if (pid > 0) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
  }
  void Send(const std::string& events) const { (void)!write(feed, events.data(), events.size()); }
  // The run's status once its events end.
  int Finish() {
    close(feed), feed = -1;
    const int status = testing::WaitForExit(pid, std::chrono::seconds(60));
    pid = 0;
    return status;
  }
  void Kill(int signal = SIGKILL) {
    kill(pid, signal);
    waitpid(pid, &status, 0);
    pid = 0;
  }
  pid_t pid = 0;
  int status = 0;
  int feed = -1;
};

class EndToEndJournal : public testing::InScratchDirectory {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    HeadlessEditor sizer({"/E"}, Settings());
    ASSERT_FALSE(sizer.Start());
    const auto full = testing::RandomBytes(size_t(sizer.ed.sample.StoreCapacity), 1);
    dir.WriteFile("full.raw", std::string(full.begin(), full.end()));
    const auto other = testing::RandomBytes(300000, 2), merged = testing::RandomBytes(100000, 3);
    dir.WriteFile("other.raw", std::string(other.begin(), other.end()));
    dir.WriteFile("m.raw", std::string(merged.begin(), merged.end()));
    const auto small = testing::RandomBytes(3000, 4);
    dir.WriteFile("small.raw", std::string(small.begin(), small.end()));
  }
  // small.raw after the ends' edit ("n", then "N"), as the editor makes it
  // without a journal; nothing when the editor did not start.
  std::optional<SampleState> EditedSmall() {
    HeadlessEditor reference({"/E", "/C8", "small.raw"}, Settings());
    if (reference.Start()) return std::nullopt;
    reference.ed.undo.journal = nullptr;
    reference.RunScript("key n\nkey N\n");
    return StateOf(reference.ed);
  }
  // What a start with the state directory makes of a journal left there,
  // answered yes; nothing when none was offered. No other file may remain
  // beside the new journal of that start.
  std::optional<SampleState> Recovered(const fs::path& stateHome) {
    setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
    std::optional<SampleState> state;
    {
      HeadlessEditor next({"/E", "/C8"}, Settings());
      EXPECT_FALSE(next.Start());
      const bool left = !StateFiles(stateHome).empty();
      next.Script("key y\n");
      try {
        OfferLeftWork(next.ed);
        if (left && next.ed.journal.Running()) state = StateOf(next.ed);
      } catch (const testing::ScriptEnded&) {
      }
      EXPECT_EQ(StateFiles(stateHome, next.ed.journal.Path()), std::vector<std::string>{});
    }
    unsetenv("XDG_STATE_HOME");
    fs::remove_all(stateHome);
    return state;
  }
};

// Killed at any moment, the program leaves work that the next start offers
// back: exactly the state after one of its completed commands, never one a
// second or more older than the kill, nothing mixed and nothing else left.
TEST_F(EndToEndJournal, AKillAtAnyMomentLeavesTheStateAfterARecentCommand) {
  // The state after each command, as the editor makes them.
  std::vector<SampleState> states;
  {
    HeadlessEditor reference({"/E", "/C8", "full.raw"}, Settings());
    ASSERT_FALSE(reference.Start());
    reference.ed.undo.journal = nullptr;
    states.push_back(StateOf(reference.ed));
    for (const char* command : kSession) {
      reference.RunScript(command);
      states.push_back(StateOf(reference.ed));
    }
  }
  // The session fed command by command, killed at killAt, or a moment after
  // its last command when it is not killed before; `done` the moments the
  // commands were seen to complete, `sent` how many were given.
  std::vector<Clock::time_point> done;
  size_t sent = 0;
  auto Session = [&](const fs::path& stateHome, std::optional<Clock::time_point> killAt) {
    FedRun run(dir, stateHome, {"full.raw"});
    const auto due = [&] { return killAt && Clock::now() >= *killAt; };
    done.clear();
    for (sent = 0; sent < kCommands && !due(); ++sent) {
      const std::string mark = ".done-" + std::to_string(sent);
      run.Send(std::string(kSession[sent]) + "state " + mark + "\n");
      while (!fs::exists(dir / mark) && !due()) std::this_thread::sleep_for(kPoll);
      if (fs::exists(dir / mark)) done.push_back(Clock::now()), fs::remove(dir / mark);
    }
    if (!killAt) std::this_thread::sleep_for(kDurableWithin);
    while (!due() && killAt) std::this_thread::sleep_for(kPoll);
    run.Kill();
  };
  const Clock::time_point start = Clock::now();
  Session(dir / "state-whole", std::nullopt);
  ASSERT_EQ(done.size(), kCommands);
  // The kills fall anywhere in such a session.
  const auto whole = Clock::now() - start;
  const std::optional<SampleState> last = Recovered(dir / "state-whole");
  ASSERT_TRUE(last);
  EXPECT_TRUE(*last == states.back());

  std::mt19937 random(kKillSeed);
  int offered = 0;
  for (int k = 0; k < kKills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    const auto after = std::chrono::duration_cast<Clock::duration>(
        whole * std::uniform_real_distribution<double>(0, 1)(random));
    const fs::path stateHome = dir / ("state-" + std::to_string(k));
    Session(stateHome, Clock::now() + after);
    const Clock::time_point killed = Clock::now();
    const std::optional<SampleState> got = Recovered(stateHome);
    const size_t completed = done.size();
    if (!got) {
      // Nothing offered: no unsaved work yet, or work a moment old.
      EXPECT_TRUE(!states[completed].unsaved || killed - done[completed - 1] < kDurableWithin)
          << completed << " commands done";
      continue;
    }
    ++offered;
    size_t match = states.size();
    for (size_t i = 0; i <= sent && match == states.size(); ++i)
      if (*got == states[i]) match = i;
    ASSERT_LT(match, states.size()) << "a state after none of the commands; " << completed << " done"
                                    << Likeness(*got, states);
    // The state the command after it replaced a second or more before the
    // kill would be too old.
    if (match < completed) {
      EXPECT_LT(killed - done[match], kDurableWithin) << "state " << match;
    }
  }
  std::printf("%d kills, %d offered work back\n", kKills, offered);
  EXPECT_GT(offered, kKills / 2);
}

struct EndCase {
  const char* name;
  int signal;          // sent from outside once the edit is on the disk; 0: the events end
  bool stateUsable;    // else files stand where the state and temporary directories would be
  int status;          // the exit status, or -1 for a process the signal killed
  bool keptAsFile;     // the work as a WAV file in the state directory
  bool leftInJournal;  // the work in a journal, offered back at the next start
};

class EndsOfARun : public EndToEndJournal, public ::testing::WithParamInterface<EndCase> {};

// Whatever ends a run after an edit, the work is kept: as a file by the ends
// that go through the shutdown, in the journal by those that do not; only
// with nowhere to keep it does the run say so, with status 3.
TEST_P(EndsOfARun, KeepTheWorkAsTheirRowSays) {
  const EndCase& c = GetParam();
  const std::optional<SampleState> edited = EditedSmall();
  ASSERT_TRUE(edited);
  const fs::path stateHome = dir / "state";
  std::vector<std::string> environment{"XDG_STATE_HOME=" + stateHome.string()};
  if (!c.stateUsable) {
    dir.WriteFile("state-file", ""), dir.WriteFile("tmp-file", "");
    environment = {"XDG_STATE_HOME=" + (dir / "state-file").string(),
                   "TMPDIR=" + (dir / "tmp-file").string()};
  }
  // A sanitized build would catch the fault itself and exit.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  environment.push_back("ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":handle_segv=0");
  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);  // the child keeps only its reading end
  const pid_t wv = testing::StartWv(dir, environment, Arguments({"small.raw"}), pipeEnds[0]);
  close(pipeEnds[0]);
  // A sound run makes the journal durable first.
  const std::string events = "key n\nkey N\nkey w\nstate .synced\n";
  ASSERT_EQ(write(pipeEnds[1], events.data(), events.size()), ssize_t(events.size()));
  const auto giveUp = Clock::now() + std::chrono::seconds(30);
  while (!fs::exists(dir / ".synced") && Clock::now() < giveUp) std::this_thread::sleep_for(kPoll);
  ASSERT_TRUE(fs::exists(dir / ".synced"));
  if (c.signal) kill(wv, c.signal);
  close(pipeEnds[1]);
  int status = 0;
  ASSERT_EQ(waitpid(wv, &status, 0), wv);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status);
  if (c.status < 0) {
    EXPECT_EQ(WTERMSIG(status), c.signal);
  }
  const std::string err = dir.ReadFile(".stderr");
  EXPECT_EQ(err.find("Unsaved work cannot be kept!") != std::string::npos, !c.stateUsable) << err;
  if (!c.stateUsable) return;
  size_t files = 0, journals = 0;
  for (const std::string& name : StateFiles(stateHome)) {
    files += name.ends_with(".wav");
    journals += name.ends_with(kJournalEnding);
  }
  EXPECT_EQ(files, c.keptAsFile ? 1u : 0u);
  EXPECT_EQ(journals, c.leftInJournal ? 1u : 0u);
  if (c.leftInJournal) {
    const std::optional<SampleState> recovered = Recovered(stateHome);
    ASSERT_TRUE(recovered);
    EXPECT_TRUE(*recovered == *edited);
  }
}

constexpr EndCase kEnds[] = {
    {"EventsEnd", 0, true, 0, true, false},
    {"Terminate", SIGTERM, true, 128 + SIGTERM, true, false},
    {"HangUp", SIGHUP, true, 128 + SIGHUP, true, false},
    {"Interrupt", SIGINT, true, 128 + SIGINT, true, false},
    {"Quit", SIGQUIT, true, 128 + SIGQUIT, true, false},
    {"User1", SIGUSR1, true, 128 + SIGUSR1, true, false},
    {"User2", SIGUSR2, true, 128 + SIGUSR2, true, false},
    {"Alarm", SIGALRM, true, 128 + SIGALRM, true, false},
    {"ProcessorTime", SIGXCPU, true, 128 + SIGXCPU, true, false},
    {"PowerFailure", SIGPWR, true, 128 + SIGPWR, true, false},
    // Ignored: the run goes on to its events' end.
    {"FileSizeLimit", SIGXFSZ, true, 0, true, false},
    {"Kill", SIGKILL, true, -1, false, true},
    {"SegmentationFault", SIGSEGV, true, -1, false, true},
    {"Abort", SIGABRT, true, -1, false, true},
    {"NowhereToKeep", 0, false, 3, false, false},
};

INSTANTIATE_TEST_SUITE_P(Table, EndsOfARun, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

// The real window, on an X server of its own that the test can take away.
class SdlWindowJournal : public EndToEndJournal {
 protected:
  void SetUp() override {
    EndToEndJournal::SetUp();
    const std::string missing = testing::Xvfb::Missing({"xdotool"});
    if (!missing.empty()) GTEST_SKIP() << missing;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
  }
  testing::Xvfb x;
};

// A window whose X server goes away ends without its shutdown (Xlib ends
// the process); the edit it had made is in the journal, offered back.
TEST_F(SdlWindowJournal, AClosedXConnectionLeavesTheWorkInTheJournal) {
  const std::optional<SampleState> edited = EditedSmall();
  ASSERT_TRUE(edited);
  const fs::path stateHome = dir / "state";
  const pid_t wv = testing::StartWv(
      dir, {"DISPLAY=" + x.Display(), "XDG_STATE_HOME=" + stateHome.string(), "SDL_AUDIODRIVER=dummy"},
      {"--ems-kb", std::to_string(kEmsKilobytes), "/E", "/C8", "small.raw"});
  ASSERT_FALSE(testing::FindWindow(x).empty()) << dir.ReadFile(".stderr");
  x.Run("xdotool type --delay 50 nN");
  const auto hasJournal = [&] {
    for (const std::string& name : StateFiles(stateHome))
      if (name.ends_with(kJournalEnding)) return true;
    return false;
  };
  const auto giveUp = Clock::now() + std::chrono::seconds(30);
  while (!hasJournal() && Clock::now() < giveUp) std::this_thread::sleep_for(kPoll);
  ASSERT_TRUE(hasJournal());
  // On the disk by now, as the journal promises.
  std::this_thread::sleep_for(kDurableWithin + std::chrono::milliseconds(500));
  kill(x.Pid(), SIGKILL);
  EXPECT_NE(testing::WaitForExit(wv, std::chrono::seconds(20)), -1) << "the window outlived its X server";
  const std::optional<SampleState> recovered = Recovered(stateHome);
  ASSERT_TRUE(recovered);
  EXPECT_TRUE(*recovered == *edited) << Likeness(*recovered, {*edited});
}

}  // namespace
}  // namespace wv
