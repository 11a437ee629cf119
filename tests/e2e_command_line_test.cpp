// The program as a shell user meets it: options, default switches, exit
// statuses that tell a batch job what happened, standard input and output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_wv.h"

// Runs the built program as a child process and judges it from outside by its exit status, its two
// output streams and the files it leaves. Each test makes its own ScratchDirectory, puts input
// files there and mostly goes through RunWv with arguments, an event script and sometimes a
// WvStart that picks front end, environment or standard input. Editor state is seen through a
// "state s.json" line in the script: StateValue then gives one field as text, so numbers are
// compared as strings. The last test calls posix_spawn itself, because it needs a standard output
// whose reader is already gone.
extern char** environ;

namespace wv {
namespace {

namespace fs = std::filesystem;
using testing::RunWv;
using testing::ScratchDirectory;
using testing::StateValue;
using testing::WvStart;

// The start was refused: an unknown option, a missing or bad value, or a directory given as an
// input file.
constexpr int kBadStartStatus = 2;
// An error message came up or an output could not be written. A sample that cannot be read counts
// here too, not as a bad start.
constexpr int kRunWentWrongStatus = 3;
// The window's front end, without a display to open it on.
WvStart Window() {
  WvStart start;
  // A plain WvStart() stands for the headless front end in these tests, so the flag has to be
  // cleared.
  start.headless = false;
  start.environment = "DISPLAY=";
  return start;
}
WvStart WithEnvironment(const std::string& environment) {
  WvStart start;
  // The text has the form of a shell assignment, so a value with spaces needs its own quotes, as
  // in WV='/C8 --quiet'.
  start.environment = environment;
  return start;
}
WvStart WithInput(const std::string& text) {
  WvStart start;
  start.standardInput = text;
  return start;
}

TEST(CommandLine, HelpListsEverySwitchAndOptionAndVersionNamesTheProgram) {
  ScratchDirectory dir;
  // No display is needed: neither opens the window.
  const auto help = RunWv(dir, {"--help"}, "", Window());
  EXPECT_EQ(help.exitStatus, 0) << help.standardError;
  EXPECT_EQ(help.standardError, "");
  // Each name is looked for after a line break and two spaces and with a space behind it. So a
  // mention inside another description does not count, and "-- " is not found in the line for
  // "--help ".
  for (const char* name : {"/M ",
                           "/E ",
                           "/S ",
                           "/X1 ",
                           "/C1 ",
                           "--help ",
                           "--version ",
                           "--headless ",
                           "--events FILE ",
                           "--screenshot FILE ",
                           "--audio-out FILE ",
                           "--device-log FILE ",
                           "--audio-in FILE ",
                           "--quiet ",
                           "--ems-kb N ",
                           "--strict-ems ",
                           "--no-mouse ",
                           "--key-log FILE ",
                           "--scale N ",
                           "--square-pixels ",
                           "--list-audio-devices ",
                           "--audio-device NAME ",
                           "--capture-device NAME ",
                           "--dither ",
                           "-- "})
    EXPECT_NE(help.standardOutput.find(std::string("\n  ") + name), std::string::npos) << name;
  const auto version = RunWv(dir, {"--version"}, "", Window());
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.standardOutput, "Wavecarver V2.5\n");
}

TEST(CommandLine, AnUnknownOptionOrAMissingValueIsNamedAndEndsWithStatusTwo) {
  ScratchDirectory dir;
  dir.WriteFile("x.ev", "key Q\n");
  const struct {
    std::vector<std::string> arguments;
    const char* named;
  } cases[] = {
      {{"--event", "x.ev"}, "--event"},  // a typo: x.ev is not loaded as a sample
      {{"--bogus"}, "--bogus"},         {{"--events"}, "--events"}, {{"/C1", "--screenshot"}, "--screenshot"},
      {{"--ems-kb"}, "--ems-kb"},
  };
  for (const auto& c : cases) {
    // Both front ends must give the same answer. With no display to open, the window one shows
    // that the arguments are judged before the display matters.
    for (const WvStart& start : {WvStart(), Window()}) {
      const auto run = RunWv(dir, c.arguments, "", start);
      EXPECT_EQ(run.exitStatus, kBadStartStatus) << c.named;
      // The whole stream is compared, so nothing else may be printed. An option that lacks its
      // value, such as a final --events, gets the same wording as an unknown one.
      EXPECT_EQ(run.standardError, std::string("wv: unknown option ") + c.named + " (see wv --help)\n");
      EXPECT_EQ(run.standardOutput, "") << c.named;
    }
  }
}

// The window's scale is a whole number the window can be opened at.
TEST(CommandLine, AScaleOutsideOneToSixteenIsNamedAndEndsWithStatusTwo) {
  ScratchDirectory dir;
  // 0 and 17 lie just outside the range, "2x" has a valid number followed by something else, and
  // the last value is empty.
  for (const char* scale : {"0", "17", "2x", "-1", ""}) {
    const auto run = RunWv(dir, {"--scale", scale}, "", Window());
    EXPECT_EQ(run.exitStatus, kBadStartStatus) << scale;
    EXPECT_EQ(run.standardError, "wv: --scale needs a number from 1 to 16\n") << scale;
  }
  // The upper limit itself is accepted. --version ends the run without opening a window, so the
  // missing display does no harm.
  const auto run = RunWv(dir, {"--scale", "16", "--version"}, "", Window());
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
}

TEST(CommandLine, TheWvVariableHoldsSwitchesTakenBeforeTheCommandLine) {
  ScratchDirectory dir;
  const auto run = RunWv(dir, {"/E"}, "state s.json\n", WithEnvironment("WV='/C8 --quiet'"));
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.standardOutput, "");  // --quiet came from WV
  const std::string state = dir.ReadFile("s.json");
  // 8 * 65536, from the /C8 in WV; /C1 gives 65536 in EventsFromStandardInput.
  EXPECT_EQ(StateValue(state, "ClipboardSize"), "524288");
  // 255 * 65536 - 16.
  EXPECT_EQ(StateValue(state, "StoreCapacity"), "16711664");  // /E from the command line: 255 pages
}

// "--" ends the options and the switches: every later argument is a sample
// file. Before it, an argument that begins with "-" is passed over.
TEST(CommandLine, TwoDashesMakeEveryLaterArgumentASampleFile) {
  ScratchDirectory dir;
  dir.WriteFile("-kick.raw", std::string(100, 'k'));
  dir.WriteFile("--quiet", std::string(200, 'q'));
  // A single dash and a double dash differ before "--": "-kick.raw" is skipped and the run still
  // ends with 0, while an unknown "--bogus" ends with 2. A file that fails to load still leaves
  // its name in FileName, with length 0.
  const struct {
    std::vector<std::string> arguments;
    const char* fileName;  // the last one loaded or tried
    const char* length;
    bool quiet;
    int status;
  } cases[] = {
      {{"-kick.raw"}, "noname", "0", false, 0},
      {{"--", "-kick.raw"}, "-kick.raw", "100", false, 0},
      {{"--quiet", "--", "--quiet"}, "--quiet", "200", true, 0},
      {{"--", "--quiet", "-kick.raw"}, "-kick.raw", "300", false, 0},  // the second joined on
      {{"--", "/C1"}, "/C1", "0", false, kRunWentWrongStatus},         // a file that is not there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const auto run = RunWv(dir, c.arguments, "state s.json\n");
    EXPECT_EQ(run.exitStatus, c.status) << run.standardError;
    const std::string state = dir.ReadFile("s.json");
    // StateValue keeps the quotes around a string value, so the expected text needs them too.
    EXPECT_EQ(StateValue(state, "FileName"), std::string("\"") + c.fileName + "\"");
    EXPECT_EQ(StateValue(state, "EditLen"), c.length);
    // Shows that /C1 after "--" was not also taken as a switch, which would have made this 65536.
    EXPECT_EQ(StateValue(state, "ClipboardSize"), "0");
    EXPECT_EQ(run.standardOutput.empty(), c.quiet);
  }
  // WV's words come first: a "--" there makes the command line's options
  // files too.
  dir.WriteFile("wv.events", "state s.json\n");
  WvStart twoDashesInWv = WithEnvironment("WV='--headless --events wv.events --'");
  // WV already holds --headless and the script. After its "--", a further option on the command
  // line would be read as a sample name.
  twoDashesInWv.headless = false;
  const auto run = RunWv(dir, {"--quiet", "-kick.raw"}, "", twoDashesInWv);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_NE(run.standardOutput, "");
  // The file named --quiet has 200 bytes and -kick.raw adds 100, so both were loaded as samples.
  EXPECT_EQ(StateValue(dir.ReadFile("s.json"), "EditLen"), "300");
}

TEST(CommandLine, QuietLeavesStandardOutputEmpty) {
  ScratchDirectory dir;
  // The loud run is the control: it proves that /S has something to print, without which the empty
  // output below would mean nothing.
  const auto loud = RunWv(dir, {"/S"}, "key Q\n");
  EXPECT_NE(loud.standardOutput.find("Initializing Sound Blaster...\n"), std::string::npos);
  const auto quiet = RunWv(dir, {"/S", "--quiet"}, "key Q\n");
  EXPECT_EQ(quiet.exitStatus, 0) << quiet.standardError;
  EXPECT_EQ(quiet.standardOutput, "");
}

TEST(CommandLine, EventsFromStandardInput) {
  ScratchDirectory dir;
  const auto run = RunWv(dir, {"--events", "-", "/C1"}, "", WithInput("key n\nstate s.json\n"));
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(StateValue(dir.ReadFile("s.json"), "ClipboardSize"), "65536");
}

TEST(CommandLine, ADirectoryIsNoEventsFileAndNoInputFile) {
  ScratchDirectory dir;
  fs::create_directory(dir / "sub");
  // On Linux a directory can be opened for reading and fails only when it is read, so a successful
  // open is not enough to accept the name.
  for (const char* option : {"--events", "--audio-in"}) {
    const auto run = RunWv(dir, {option, "sub"});
    EXPECT_EQ(run.exitStatus, kBadStartStatus) << option;
    EXPECT_NE(run.standardError.find("sub: a directory"), std::string::npos) << run.standardError;
  }
}

TEST(BatchRun, ExitStatusThreeAfterAnErrorMessageWithTheMessageOnStandardError) {
  ScratchDirectory dir;
  dir.WriteFile("drum.raw", std::string(100, 'x'));
  // The messages ask for a key, so the scripts go on with a key line after the step that fails.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* events;
    const char* message;  // on standard error; none when the run went well
  } cases[] = {
      {"a clean run", {"drum.raw"}, "key v\n", nullptr},
      {"a sample that cannot be read", {"missing.raw"}, "key v\n", "wv: Read error! Press a key...\n"},
      {"a save into a directory that is not there",
       {"drum.raw"},
       "key s\ntext nodir/out.raw\nkey ENTER\nkey x\n",
       "wv: Write error! Press a key...\n"},
      // A sample that failed to load leaves the name "notfound" to reload.
      {"a reload of a file not there",
       {"missing.raw"},
       "key x\nkey o\nkey x\nkey x\n",
       "wv: FILE ERROR! Press a key...\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = RunWv(dir, c.arguments, c.events);
    if (!c.message) {
      EXPECT_EQ(run.exitStatus, 0);
      EXPECT_EQ(run.standardError, "");
      continue;
    }
    EXPECT_EQ(run.exitStatus, kRunWentWrongStatus) << run.standardError;
    // Searched for, not compared whole: the reload case first reports the read error of
    // missing.raw and only then the FILE ERROR.
    EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
  }
}

TEST(BatchRun, AFileThatCannotBeWrittenEndsWithStatusThree) {
  ScratchDirectory dir;
  dir.WriteFile("tone.raw", std::string(20000, '\xC0'));
  const std::string play = "key w\nwait 200\n";
  // /dev/full opens normally and fails on writing, as a full disk does, so those rows test errors
  // that come after a good open. The nodir rows fail because the file cannot be created.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string events;
    const char* message;
  } cases[] = {
      {"the audio file on a full disk",
       {"--audio-out", "/dev/full", "/X1", "tone.raw"},
       play,
       "cannot write audio file /dev/full"},
      {"the device log on a full disk",
       {"--device-log", "/dev/full", "/X1", "tone.raw"},
       play,
       "cannot write device log /dev/full"},
      {"the screenshot in a directory that is not there",
       {"--screenshot", "nodir/end.png"},
       "key v\n",
       "cannot write screenshot"},
      {"a state file on a full disk", {}, "state /dev/full\n", "cannot write state /dev/full"},
      {"a screenshot line into a directory that is not there",
       {},
       "screenshot nodir/s.png\n",
       "cannot write screenshot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = RunWv(dir, c.arguments, c.events);
    EXPECT_EQ(run.exitStatus, kRunWentWrongStatus) << run.standardError;
    EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
  }
}

// A file to write that cannot even be opened at the start is the same: the
// run could not write what it was asked to, in either front end.
TEST(BatchRun, AnOutputFileThatCannotBeOpenedEndsWithStatusThree) {
  ScratchDirectory dir;
  const struct {
    const char* option;
    const char* message;
  } cases[] = {
      {"--audio-out", "wv: cannot write audio file nodir/out.wav\n"},
      {"--device-log", "wv: cannot write device log nodir/out.wav\n"},
  };
  for (const auto& c : cases) {
    // The window front end must report the file and not its missing display, so the output has to
    // be tried first.
    for (const WvStart& start : {WvStart(), Window()}) {
      SCOPED_TRACE(std::string(c.option) + (start.headless ? " headless" : " window"));
      const auto run = RunWv(dir, {c.option, "nodir/out.wav"}, "key v\n", start);
      EXPECT_EQ(run.exitStatus, kRunWentWrongStatus);
      EXPECT_EQ(run.standardError, c.message);
    }
  }
}

// A screenshot that cannot be written leaves alone whatever its name stands
// for: here a link to a full device, which must still be there afterwards.
TEST(BatchRun, AScreenshotThatFailsRemovesNothing) {
  ScratchDirectory dir;
  fs::create_symlink("/dev/full", dir / "shot.png");
  const auto run = RunWv(dir, {"--screenshot", "shot.png"}, "key v\n");
  EXPECT_EQ(run.exitStatus, kRunWentWrongStatus) << run.standardError;
  // is_symlink looks at the link itself, where exists would follow it to the device. Cleaning up a
  // failed screenshot by deleting its name would remove the link.
  EXPECT_TRUE(fs::is_symlink(dir / "shot.png"));
}

TEST(BatchRun, TheScreenshotIsNamedFromTheStartDirectoryWhateverTheDialogsDid) {
  ScratchDirectory dir;
  fs::create_directory(dir / "sub");
  // The dialog is sent into sub and left with ESC. A relative name resolved against a directory
  // changed that way would put the picture in sub, which the last check rules out.
  const auto run = RunWv(dir, {"--screenshot", "end.png"}, "key l\ntext sub\nkey ENTER\nkey ESC\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_TRUE(fs::exists(dir / "end.png"));
  EXPECT_FALSE(fs::exists(dir / "sub" / "end.png"));
}

TEST(BatchRun, ExpandedMemoryAbove64MegabytesIsThere) {
  ScratchDirectory dir;
  // 1048576 KB is 1 GB, yet the capacity is the same as with /E alone in the WV test: the store
  // sets the limit, not the memory offered.
  const auto run = RunWv(dir, {"--ems-kb", "1048576", "/E"}, "state s.json\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(StateValue(dir.ReadFile("s.json"), "StoreCapacity"), "16711664");  // the store's 255 pages
}

// A reader of standard output that is gone before the program starts, as
// after `wv ... | head` once head has its lines.
TEST(BatchRun, AClosedStandardOutputDoesNotEndTheRun) {
  ScratchDirectory dir;
  dir.WriteFile("events", "key n\nstate s.json\n");
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Closed before the child starts, so no reader is left and even the child's first write to the
  // pipe fails.
  close(ends[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const std::string events = (dir / "events").string();
  // /S makes the program print its Sound Blaster line, so there is a write to meet the broken
  // pipe.
  const std::vector<std::string> arguments = {WV_BINARY, "--headless", "--events", events, "/S"};
  std::vector<char*> argv;
  // argv only points into the strings of arguments, so that vector must stay unchanged until the
  // spawn is done.
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string oldDirectory = fs::current_path().string();
  // The child inherits the current directory, and s.json in the script is relative to it.
  fs::current_path(dir.Path());
  // A broken pipe ends the program by default, whatever the test runner set.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
  // An ignored signal stays ignored in a spawned program, so a runner that ignores SIGPIPE would
  // let this test pass for the wrong reason. Without this flag the signal set above has no effect.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, WV_BINARY, &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  fs::current_path(oldDirectory);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  // Checked only after the directory is restored and the pipe closed, because a failed ASSERT
  // leaves the test at once and later tests would start in the wrong place. posix_spawn returns
  // its error number directly.
  ASSERT_EQ(spawned, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by SIGPIPE has not exited in this sense, and its exit status would mean
  // nothing.
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The state file shows that the script was still carried out although the output had nowhere to
  // go.
  EXPECT_EQ(StateValue(dir.ReadFile("s.json"), "ClipboardSize"), "0");
}

}  // namespace
}  // namespace wv
