#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/run_wv.h"

namespace wv {
namespace {

namespace fs = std::filesystem;
using testing::RunWv;
using testing::ScratchDirectory;
using testing::StateValue;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

constexpr int kErrorShownStatus = 3;

// f100.raw, f101.raw, ...: count files that sort in the order made.
void MakeFiles(const ScratchDirectory& dir, int count) {
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%d.raw", 100 + i);
    dir.WriteFile(name, "x");
  }
}

std::string Ramp(int count, int first = 0) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += char((first + i) & 0xFF);
  return bytes;
}

class EndToEndFiles : public ::testing::Test {
 protected:
  // The state file the events wrote at their end, after a run that ended
  // with `status` (3: it showed an error message). Its path is absolute:
  // the dialog leaves the directory changed.
  std::string Run(const std::vector<std::string>& arguments, const std::string& events, int status = 0) {
    const fs::path state = dir / ".state.json";
    fs::remove(state);
    const auto run = RunWv(dir, arguments, events + "state " + state.string() + "\n");
    EXPECT_EQ(run.exitStatus, status) << run.standardError;
    return dir.ReadFile(".state.json");
  }
  std::string FileNameAfter(const std::string& events) { return StateValue(Run({}, events), "FileName"); }
  // The names in a directory but for the runner's own files; a temporary
  // file left behind would show.
  std::vector<std::string> Names(const fs::path& where) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(where)) {
      const std::string name = entry.path().filename().string();
      if (name != ".events" && name != ".state.json") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  ScratchDirectory dir;
};

TEST_F(EndToEndFiles, LoadByTypingANameOrWalkingTheList) {
  dir.WriteFile("drum.raw", Ramp(300));
  dir.WriteFile("bass.raw", Ramp(70));
  const std::string typed = Run({}, "key l\ntext drum.raw\nkey ENTER\n");
  EXPECT_EQ(StateValue(typed, "FileName"), Quoted("drum.raw"));
  EXPECT_EQ(StateValue(typed, "EditLen"), "300");
  // ".", "..", "bass.raw", "drum.raw": the first DOWN moves into the list.
  const std::string walked = Run({}, "key l\nkey DOWN\nkey DOWN\nkey DOWN\nkey ENTER\n");
  EXPECT_EQ(StateValue(walked, "FileName"), Quoted("bass.raw"));
  EXPECT_EQ(StateValue(walked, "EditLen"), "70");
  EXPECT_EQ(FileNameAfter("key l\nkey ESC\n"), Quoted("noname"));
}

TEST_F(EndToEndFiles, APatternListsNoDrivesAllDirectoriesAndOnlyMatchingFiles) {
  for (const char* name : {"a.raw", "b.voc", "C.VOC"}) dir.WriteFile(name, "x");
  fs::create_directory(dir / "sub");
  fs::create_directory(dir / "sub/inner");
  dir.WriteFile("sub/in.voc", "x");
  // The list: ".", "..", "sub", "b.voc", "C.VOC".
  EXPECT_EQ(
      FileNameAfter("key l\ntext *.voc\nkey ENTER\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey ENTER\n"),
      Quoted("b.voc"));
  EXPECT_EQ(FileNameAfter("key l\ntext *.voc\nkey ENTER\nkey DOWN\nkey END\nkey ENTER\n"), Quoted("C.VOC"));
  // Into sub and back up through "..", then the last entry of the top.
  EXPECT_EQ(FileNameAfter("key l\ntext sub\nkey ENTER\nkey DOWN\nkey DOWN\nkey ENTER\nkey END\nkey ENTER\n"),
            Quoted("C.VOC"));
  // In sub the pattern is "*.*" again: ".", "..", "inner", "in.voc".
  EXPECT_EQ(FileNameAfter("key l\ntext sub\nkey ENTER\nkey DOWN\nkey END\nkey ENTER\n"), Quoted("in.voc"));
}

TEST_F(EndToEndFiles, PageDownSelectsEntryThirteenThenScrolls) {
  MakeFiles(dir, 30);
  // Entries 0 and 1 are "." and "..".
  EXPECT_EQ(FileNameAfter("key l\nkey PGDN\nkey PGDN\nkey ENTER\n"), Quoted("f111.raw"));
  EXPECT_EQ(FileNameAfter("key l\nkey PGDN\nkey PGDN\nkey PGDN\nkey ENTER\n"), Quoted("f124.raw"));
}

TEST_F(EndToEndFiles, MoreThan255EntriesShowTheFirst255) {
  MakeFiles(dir, 300);
  EXPECT_EQ(FileNameAfter("key l\nkey DOWN\nkey END\nkey ENTER\n"), Quoted("f352.raw"));
}

TEST_F(EndToEndFiles, SavingAsksBeforeOverwritingAndTakesANewName) {
  dir.WriteFile("drum.raw", Ramp(300, 5));
  dir.WriteFile("old.raw", "old");
  Run({"drum.raw"}, "key s\ntext old.raw\nkey ENTER\nkey n\n");
  EXPECT_EQ(dir.ReadFile("old.raw"), "old");
  Run({"drum.raw"}, "key s\nkey ESC\n");
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"drum.raw", "old.raw"}));
  const std::string saved = Run({"drum.raw"}, "key s\ntext old.raw\nkey ENTER\nkey y\n");
  EXPECT_EQ(dir.ReadFile("old.raw"), Ramp(300, 5));
  EXPECT_EQ(StateValue(saved, "FileName"), Quoted("old.raw"));
  Run({"drum.raw"}, "key s\ntext new name.raw\nkey ENTER\n");
  EXPECT_EQ(dir.ReadFile("new name.raw"), Ramp(300, 5));
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"drum.raw", "new name.raw", "old.raw"}));
}

TEST_F(EndToEndFiles, CommandLineFilesAreJoinedAndVoiceFilesUnwrapped) {
  dir.WriteFile("a.raw", Ramp(10));
  dir.WriteFile("v.voc", std::string("Creative Voice File\x1a", 20) + std::string(12, '\0') + Ramp(101, 40));
  const std::string joined = Run({"a.raw", "v.voc"}, "key s\ntext out.raw\nkey ENTER\n");
  EXPECT_EQ(StateValue(joined, "EditLen"), "110");
  EXPECT_EQ(StateValue(joined, "FileName"), Quoted("out.raw"));
  EXPECT_EQ(dir.ReadFile("out.raw"), Ramp(10) + Ramp(100, 40));
  // The read error waits for a key before start-up goes on.
  const std::string failed = Run({"a.raw", "missing.raw"}, "key SPACE\n", kErrorShownStatus);
  EXPECT_EQ(StateValue(failed, "EditLen"), "0");
  EXPECT_EQ(StateValue(failed, "FileName"), Quoted("notfound"));
}

// A real small file system, where the system lets this test mount one.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& where) : where(where) {
    fs::create_directory(where);
    const std::string mount = "mount -t tmpfs -o size=64k tmpfs '" + where.string() + "' 2>/dev/null";
    mounted = std::system(mount.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted) std::system(("umount '" + where.string() + "'").c_str());
  }
  bool mounted = false;

 private:
  fs::path where;
};

TEST_F(EndToEndFiles, ASaveToAFullDiskKeepsTheOldFile) {
  SmallDisk disk(dir / "small");
  if (!disk.mounted) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  dir.WriteFile("big.raw", Ramp(200000));
  dir.WriteFile("small/old.raw", Ramp(10000, 3));
  // y confirms the overwrite; SPACE answers the write error.
  const std::string state =
      Run({"big.raw"}, "key s\ntext small/old.raw\nkey ENTER\nkey y\nkey SPACE\n", kErrorShownStatus);
  EXPECT_EQ(dir.ReadFile("small/old.raw"), Ramp(10000, 3));
  EXPECT_EQ(Names(dir / "small"), std::vector<std::string>{"old.raw"});
  EXPECT_EQ(StateValue(state, "EditLen"), "200000");
  // A save that fits replaces it and leaves nothing beside it.
  dir.WriteFile("little.raw", Ramp(20000, 9));
  Run({"little.raw"}, "key s\ntext small/old.raw\nkey ENTER\nkey y\n");
  EXPECT_EQ(dir.ReadFile("small/old.raw"), Ramp(20000, 9));
  EXPECT_EQ(Names(dir / "small"), std::vector<std::string>{"old.raw"});
}

}  // namespace
}  // namespace wv
