#include "files/file_guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/dispatcher.h"
#include "tests/file_fixture.h"
#include "ui/command_codes.h"
#include "ui/screen.h"

namespace wv {
namespace {

namespace fs = std::filesystem;
using testing::HeadlessEditor;
using testing::ScriptEnded;

// Editors in one process stand for editors in several: each has a lock of
// its own. The state directory is the test's own.
class FileGuardTest : public testing::InScratchDirectory {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_STATE_HOME")) saved = old;
    setenv("XDG_STATE_HOME", stateHome.Path().c_str(), 1);
    dir.WriteFile("ten.raw", "0123456789");
    dir.WriteFile("other.raw", "abc");
    Start();
  }
  void TearDown() override { setenv("XDG_STATE_HOME", saved.c_str(), 1); }
  // False when the command waited for more than the events.
  static bool Command(HeadlessEditor& editor, CommandCode code, const std::string& events) {
    editor.Script(events);
    try {
      DispatchCommand(editor.ed, code);
    } catch (const ScriptEnded&) {
      return false;
    }
    return true;
  }
  // The message box's text, centred as it is drawn.
  static bool Shows(const HeadlessEditor& editor, const std::string& text) {
    return editor.TextAt(40 - int(text.size()) / 2, 14, int(text.size()), TextNormal) == text;
  }
  static std::string OpenElsewhere(const std::string& name) {
    return name + " is open in another Wavecarver (process " + std::to_string(getpid()) +
           "). Open it anyway (Y/N)?";
  }
  // Whether an editor that loads the file now is asked first.
  static bool Asked(const std::string& name) {
    HeadlessEditor probe;
    if (probe.Start()) return false;
    return !Command(probe, 'l', "text " + name + "\nkey ENTER\n");
  }

  testing::ScratchDirectory stateHome;
  std::string saved;
};

TEST_F(FileGuardTest, AnEditorOpeningAFileAnotherHasLoadedIsAskedFirst) {
  ASSERT_TRUE(Command(wv, 'l', "text ten.raw\nkey ENTER\n"));
  HeadlessEditor second;
  ASSERT_FALSE(second.Start());
  EXPECT_FALSE(Command(second, 'l', "text ten.raw\nkey ENTER\n")) << "it waits on the question";
  EXPECT_TRUE(Shows(second, OpenElsewhere("ten.raw")));
  ASSERT_TRUE(Command(second, 'l', "text ten.raw\nkey ENTER\nkey n\n"));
  EXPECT_EQ(second.ed.sample.FileName, "noname");
  EXPECT_EQ(second.ed.sample.EditLen, 0);
  ASSERT_TRUE(Command(second, 'l', "text ten.raw\nkey ENTER\nkey y\n"));
  EXPECT_EQ(second.ed.sample.FileName, "ten.raw");
  EXPECT_EQ(second.ed.sample.EditLen, 10);
  // Loading it again, as `o` does, asks again: the first still has it.
  EXPECT_FALSE(Command(second, 'o', ""));
  EXPECT_TRUE(Shows(second, OpenElsewhere("ten.raw")));
  // The first editor's own reload is no second editor.
  EXPECT_TRUE(Command(wv, 'o', ""));
}

// The name is cut short where the whole question would not fit the screen.
TEST_F(FileGuardTest, AQuestionAboutALongNameFitsTheScreen) {
  const std::string name(120, 'x');
  dir.WriteFile(name, "abc");
  ASSERT_TRUE(Command(wv, 'l', "text " + name + "\nkey ENTER\n"));
  HeadlessEditor second;
  ASSERT_FALSE(second.Start());
  EXPECT_FALSE(Command(second, 'l', "text " + name + "\nkey ENTER\n"));
  const std::string tail = "). Open it anyway (Y/N)?";
  const std::string row = second.TextAt(1, 14, 78, TextNormal);
  EXPECT_EQ(row.substr(0, 4), "xxxx") << row;
  EXPECT_TRUE(row.ends_with(tail) || row.substr(0, row.size() - 1).ends_with(tail)) << row;
}

// Wherever loads, saves, undo and redo take the sample's file name, its lock
// goes too; with no file loaded none is held.
TEST_F(FileGuardTest, TheLockFollowsTheSamplesFileName) {
  const struct {
    const char* step;
    CommandCode code;
    const char* events;
    const char* locked;  // nothing: no file's
  } steps[] = {
      {"load", 'l', "text ten.raw\nkey ENTER\n", "ten.raw"},
      {"load another", 'l', "text other.raw\nkey ENTER\n", "other.raw"},
      {"undo", kKeyCtrlZ, "", "ten.raw"},
      {"undo the first load", kKeyCtrlZ, "", nullptr},
      {"redo", kKeyCtrlY, "", "ten.raw"},
      {"save under a new name", 's', "text new.raw\nkey ENTER\n", "new.raw"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    ASSERT_TRUE(Command(wv, s.code, s.events));
    for (const char* name : {"ten.raw", "other.raw", "new.raw"})
      if (fs::exists(dir / name)) {
        EXPECT_EQ(Asked(name), s.locked && name == std::string(s.locked)) << name;
      }
  }
}

void SetModified(const fs::path& file, const timespec& when) {
  const timespec times[2] = {{0, UTIME_OMIT}, when};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

timespec ModifiedOf(const fs::path& file) {
  struct stat status {};
  stat(file.c_str(), &status);
  return status.st_mtim;
}

// Its size, its time or the file itself changed from outside since the
// load: a save over it asks, `n` leaves the change, `y` writes. A file this
// program wrote last is as it left it, and one that is gone has nothing to
// write over: neither asks.
TEST_F(FileGuardTest, SavingOverAFileChangedOnDiskAsksFirst) {
  const struct {
    const char* name;
    void (*change)(const fs::path& file);
  } cases[] = {
      {"its size", [](const fs::path& file) { std::ofstream(file, std::ios::trunc) << "outside"; }},
      {"its time",
       [](const fs::path& file) {
         timespec later = ModifiedOf(file);
         ++later.tv_sec;
         SetModified(file, later);
       }},
      {"another file of the same size and time",
       [](const fs::path& file) {
         const fs::path other = file.string() + ".new";
         std::ofstream(other, std::ios::trunc) << "9876543210";
         SetModified(other, ModifiedOf(file));
         fs::rename(other, file);
       }},
  };
  const std::string question = "ten.raw changed on disk since it was loaded. Write over it (Y/N)?";
  const std::string saveOver = "text ten.raw\nkey ENTER\nkey y\n";  // y: write over the existing file
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.WriteFile("ten.raw", "0123456789");
    ASSERT_TRUE(Command(wv, 'l', "text ten.raw\nkey ENTER\n"));
    c.change(dir / "ten.raw");
    const std::string outside = dir.ReadFile("ten.raw");
    EXPECT_FALSE(Command(wv, 's', saveOver)) << "it waits on the question";
    EXPECT_TRUE(Shows(wv, question));
    ASSERT_TRUE(Command(wv, 's', saveOver + "key n\n"));
    EXPECT_EQ(dir.ReadFile("ten.raw"), outside);
    ASSERT_TRUE(Command(wv, 's', saveOver + "key y\n"));
    EXPECT_EQ(dir.ReadFile("ten.raw"), "0123456789");
    EXPECT_TRUE(Command(wv, 's', saveOver));
  }
  dir.WriteFile("ten.raw", "outside");
  wv.ed.sample.AreaBegin = 2, wv.ed.sample.AreaEnd = 5;
  EXPECT_FALSE(Command(wv, 'b', saveOver)) << "a block saved over it asks too";
  EXPECT_TRUE(Shows(wv, question));
  fs::remove(dir / "ten.raw");
  EXPECT_TRUE(Command(wv, 's', "text ten.raw\nkey ENTER\n"));
  EXPECT_EQ(dir.ReadFile("ten.raw"), "0123456789");
}

}  // namespace
}  // namespace wv
