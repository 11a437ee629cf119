// Faults from outside the program, in-process: files that are not what
// their names promise, names that are not plain ASCII, a sound card that
// goes away.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "files/file_commands.h"
#include "files/sample_file.h"
#include "frontends/sdl/card_clock.h"
#include "frontends/sdl/sdl_audio.h"
#include "tests/file_fixture.h"
#include "ui/file_selector.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kReadError = "Read error! Press a key...";
constexpr const char* kWriteError = "Write error! Press a key...";

std::string Ramp(int count, int first) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += char((first + i * 3) & 0xFF);
  return bytes;
}

class Faults : public testing::InScratchDirectory {
 protected:
  void SetUp() override {
    dir.WriteFile("src.raw", Ramp(5000, 11));
    Start({"src.raw"});
  }
  std::string MessageShown(const std::string& text) {
    return wv.TextAt(40 - int(text.size()) / 2, 14, int(text.size()), TextNormal);
  }
  // Types name (UTF-8), then ENTER, for operation; false when it waited for more.
  template <class Operation>
  bool Typed(const std::string& name, Operation&& operation) {
    return WithEvents("text " + name + "\nkey ENTER\n", operation);
  }
};

// Linux takes any byte but '/' and NUL in a name, up to 255 of them; typed,
// a character of the PC's set becomes its UTF-8.
TEST_F(Faults, NamesWithBlanksForeignLettersAndTheLongestLengthSaveAndLoadBack) {
  const std::string names[] = {
      "two  blanks .raw",
      "m\xC3\xB6we \xCE\xA9 \xC2\xA7.raw",  // möwe Ω §
      std::string(251, 'n') + ".raw",
      std::string(249, 'l') + "\xC3\xA9.raw",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    ASSERT_TRUE(Typed(name, [&] { SaveSample(wv.ed.files); }));
    EXPECT_EQ(wv.ed.sample.FileName, name);
    EXPECT_EQ(dir.ReadFile(name), Ramp(5000, 11));
    std::vector<std::string> expected{name, "src.raw"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DirectoryNames(), expected);
    ASSERT_TRUE(Typed(name, [&] { LoadSample(wv.ed.files); }));
    EXPECT_EQ(wv.ed.sample.EditLen, 5000);
    EXPECT_EQ(StoreBytes(0, 5000), Ramp(5000, 11));
    fs::remove(dir / name);
  }
}

// What the screen cannot show (bytes that are no UTF-8, a character the
// PC's set lacks) shows as '?', but the name keeps its own bytes: the file
// loads, is saved over from the dialog, and again with CTRL-S.
TEST_F(Faults, NamesTheScreenCannotShowLoadAndSaveUnderTheirOwnBytes) {
  const struct {
    std::string name;
    const char *pattern, *shown;
  } cases[] = {
      {"\xFF\xFE\x80 bad.raw", "*bad.raw", "??? bad.raw"},
      {"m\xC3\xB6we \xE9\x9F\xB3.raw", "m*we*", "m\x94we ?.raw"},  // möwe 音
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    dir.WriteFile(c.name, Ramp(3000, 7));
    wv.RunScript(std::string("key l\ntext ") + c.pattern + "\nkey ENTER\n");
    EXPECT_EQ(wv.ed.sample.FileName, c.name);
    EXPECT_EQ(StoreBytes(0, 3000), Ramp(3000, 7));
    const std::string title = std::string(" Wavecarver V2.5 - ") + c.shown + " ";
    EXPECT_EQ(wv.TextAt(17, 0, int(title.size()), TextNormal), title);
    wv.RunScript(std::string("key t\nkey s\ntext ") + c.pattern + "\nkey ENTER\nkey y\n");
    EXPECT_EQ(dir.ReadFile(c.name).size(), 13000u);
    wv.RunScript("key t\nkey CTRL-S\n");
    EXPECT_EQ(dir.ReadFile(c.name).size(), 23000u);
    std::vector<std::string> expected{c.name, "src.raw"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DirectoryNames(), expected);
    fs::remove(dir / c.name);
  }
}

// Names that are not plain files: nothing is read, nothing hangs, and the
// editor goes on with the sample it had.
TEST_F(Faults, ADeviceOrAPipeGivesAReadErrorWithoutWaitingOnIt) {
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
  for (const char* name : {"/dev/zero", "/dev/null", "pipe"}) {
    wv.ed.sample.FileName = name;
    int16_t result = 0;
    ASSERT_TRUE(WithEvents("key SPACE\n", [&] { result = ReadSampleFile(wv.ed.files); })) << name;
    EXPECT_EQ(result, -1) << name;
    EXPECT_EQ(MessageShown(kReadError), kReadError) << name;
    EXPECT_EQ(wv.ed.sample.EditLen, 5000) << name;
    EXPECT_EQ(StoreBytes(0, 5000), Ramp(5000, 11));
  }
}

// Saves over files a plain user may or may not replace, run as that user in
// a child (root may write anything), with a state directory of the user's
// own. Where a rename would lose the old file's owner, or the directory takes
// no temporary, the file is rewritten in place; a file the user may not write
// is refused with the message. The old file is whole or wholly new, its owner
// kept, nothing left beside it.
TEST_F(Faults, SavesAsAPlainUserKeepWhatTheyReplace) {
  constexpr uid_t kPlainUser = 65534;
  const fs::perms all = fs::perms::all,
                  readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                  everyoneWrites =
                      readOnly | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  locked = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
  struct Case {
    const char* name;
    fs::perms file, directory;
    bool usersFile, saved;
  } cases[] = {
      {"read-only file of the user's own", readOnly, all, true, false},
      {"another owner's file the user may write", everyoneWrites, all, false, true},
      {"the user's file in a directory the user may not write", everyoneWrites, locked, true, true},
      {"another owner's file the user may not write", readOnly | fs::perms::owner_write, all, false, false},
  };
  fs::permissions(dir.Path(), all);
  const fs::path usersState = dir / "state";
  fs::create_directory(usersState);
  ASSERT_EQ(chown(usersState.c_str(), kPlainUser, kPlainUser), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path where = dir / "d";
    fs::create_directory(where);
    dir.WriteFile("d/old.raw", "old contents");
    if (c.usersFile) {
      ASSERT_EQ(chown((where / "old.raw").c_str(), kPlainUser, kPlainUser), 0);
    }
    fs::permissions(where / "old.raw", c.file);
    fs::permissions(where, c.directory);
    struct stat before;
    ASSERT_EQ(stat((where / "old.raw").c_str(), &before), 0);
    const pid_t child = fork();
    if (child == 0) {
      if (setgid(kPlainUser) != 0 || setuid(kPlainUser) != 0) _exit(10);
      setenv("XDG_STATE_HOME", usersState.c_str(), 1);
      bool finished = false;
      try {
        finished = WithEvents("text d/old.raw\nkey ENTER\nkey y\n", [&] { SaveSample(wv.ed.files); });
      } catch (...) {
        _exit(11);
      }
      if (finished != c.saved) _exit(12);
      if (!c.saved && MessageShown(kWriteError) != kWriteError) _exit(13);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "10: no plain user, 12: saved or refused against the case, 13: no message";
    EXPECT_EQ(dir.ReadFile("d/old.raw"), c.saved ? Ramp(5000, 11) : "old contents");
    struct stat after;
    ASSERT_EQ(stat((where / "old.raw").c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(std::distance(fs::directory_iterator(where), fs::directory_iterator()), 1)
        << "a temporary was left";
    fs::permissions(where, all);
    fs::remove_all(where);
  }
}

// Root reads every file, so the check runs as the unprivileged user in a
// child; its exit status says which expectation failed.
TEST_F(Faults, AFileThatCannotBeReadGivesAReadError) {
  dir.WriteFile("locked.raw", "secret");
  fs::permissions(dir / "locked.raw", fs::perms::none);
  const pid_t child = fork();
  if (child == 0) {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    wv.ed.sample.FileName = "locked.raw";
    int16_t result = 0;
    bool waited = false;
    try {
      waited = WithEvents("key SPACE\n", [&] { result = ReadSampleFile(wv.ed.files); });
    } catch (...) {
      _exit(11);
    }
    if (!waited) _exit(12);
    if (result != -1) _exit(13);
    if (MessageShown(kReadError) != kReadError) _exit(14);
    if (wv.ed.sample.EditLen != 5000) _exit(15);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not become an unprivileged user, 12: no key wait, "
                                       "13: not refused, 14: no message, 15: sample changed";
}

// The file goes between the dialog's listing and the choice of it: the
// state line of the events runs at exactly that point. The dialog finds it
// no more and lists again (read off its rows at the second state line); the
// editor keeps what it had.
TEST_F(Faults, AFileThatVanishesWhileTheDialogIsOpenIsListedNoMore) {
  dir.WriteFile("gone.raw", "soon gone");
  std::vector<std::string> listed;
  wv.machine.describeState = [&] {
    if (fs::exists(dir / "gone.raw")) {
      fs::remove(dir / "gone.raw");
    } else {
      for (int row = 0; row < kVisibleRows; ++row) {
        // The selected row is drawn in the other colour.
        std::string text = wv.TextAt(26, 10 + row, 22, TextInverse);
        if (text.find('?') != std::string::npos) text = wv.TextAt(26, 10 + row, 22, TextNormal);
        listed.push_back(text.substr(0, text.find(' ')));
      }
    }
    return std::string("{}");
  };
  // The list: ".", "..", "gone.raw", "src.raw".
  ASSERT_TRUE(WithEvents("key DOWN\nkey DOWN\nkey DOWN\nstate .state\nkey ENTER\nstate .state\nkey ESC\n",
                         [&] { LoadSample(wv.ed.files); }));
  // Listed again under its own name as the pattern, which finds nothing now.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), ".."), 1);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "gone.raw"), 0);
  EXPECT_EQ(wv.ed.sample.FileName, "src.raw");
  EXPECT_EQ(wv.ed.sample.EditLen, 5000);
  EXPECT_EQ(StoreBytes(0, 5000), Ramp(5000, 11));
}

// A directory the program may not write to. Root writes through any
// permission, so for root it is a small file system mounted read-only.
class ReadOnlyDirectory {
 public:
  ReadOnlyDirectory(const fs::path& where, const std::string& name, const std::string& bytes) : where(where) {
    fs::create_directory(where);
    if (getuid() == 0) {
      mounted =
          std::system(("mount -t tmpfs -o size=64k tmpfs '" + where.string() + "' 2>/dev/null").c_str()) == 0;
      if (!mounted) return;
    }
    std::ofstream(where / name, std::ios::binary) << bytes;
    if (mounted) {
      ready = std::system(("mount -o remount,ro '" + where.string() + "' 2>/dev/null").c_str()) == 0;
    } else {
      fs::permissions(where, fs::perms::owner_write, fs::perm_options::remove);
      ready = true;
    }
  }
  ~ReadOnlyDirectory() {
    if (mounted) std::system(("umount '" + where.string() + "'").c_str());
  }
  bool ready = false;

 private:
  fs::path where;
  bool mounted = false;
};

TEST_F(Faults, ASaveIntoADirectoryThatCannotBeWrittenKeepsTheOldFileAndSaysSo) {
  const std::string old(3000, 'o');
  ReadOnlyDirectory locked(dir / "locked", "old.raw", old);
  if (!locked.ready) GTEST_SKIP() << "neither a read-only mount nor a read-only directory could be made";
  // The message waits for a key: the events end there, with it on the screen.
  EXPECT_FALSE(WithEvents("text locked/old.raw\nkey ENTER\nkey y\n", [&] { SaveSample(wv.ed.files); }));
  EXPECT_EQ(MessageShown(kWriteError), kWriteError);
  EXPECT_EQ(dir.ReadFile("locked/old.raw"), old);
  EXPECT_EQ(StoreBytes(0, 5000), Ramp(5000, 11));
  // A new name there fails the same way and leaves nothing.
  EXPECT_FALSE(WithEvents("text locked/new.raw\nkey ENTER\n", [&] { SaveSample(wv.ed.files); }));
  EXPECT_EQ(MessageShown(kWriteError), kWriteError);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir / "locked")) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"old.raw"});
}

// SDL's disk driver is a card that writes to a file; the removal is the
// event SDL sends when a card is unplugged.
class CardRemoval : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
  }
  void TearDown() override {
    for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY"}) unsetenv(name);
  }
  testing::ScratchDirectory dir;
  testing::HeadlessEditor wv;
};

TEST_F(CardRemoval, ARemovedCardLeavesTheRunToTheWallClock) {
  SdlAudio audio;
  CardClock clock(audio);
  clock.Attach(wv.machine);
  audio.Open(wv.machine);
  if (!audio.HasCard()) GTEST_SKIP() << "SDL's disk sound driver did not open";
  int ticks = 0;
  wv.machine.timer.interrupt8 = [&] { ++ticks; };
  // A removal of some other device changes nothing.
  audio.DeviceRemoved(audio.Card() + 1, false);
  audio.DeviceRemoved(audio.Card(), true);
  ASSERT_TRUE(audio.HasCard());
  audio.DeviceRemoved(audio.Card(), false);
  EXPECT_FALSE(audio.HasCard());
  const uint64_t wallMicros = 300000;
  clock.CatchUp(wallMicros);
  EXPECT_EQ(wv.machine.timer.Now(), wallMicros * kTimerClockHz / 1000000);
  EXPECT_GT(ticks, 0);
}

}  // namespace
}  // namespace wv
