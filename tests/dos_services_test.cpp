#include "machine/dos_services.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "tests/run_wv.h"
#include "tests/sample_bytes.h"

namespace wv {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;

TEST(Wildcards, MatchAsDosUsersExpectIgnoringCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "song.raw", true},    {"*.*", "README", true},      {"*.*", "a.b.c", true},
      {"*.raw", "SONG.RAW", true},  {"*.raw", "song.wav", false}, {"*.raw", "raw", false},
      {"s?ng.*", "Sang.voc", true}, {"s?ng.*", "sng.voc", false}, {"s*", "s", true},
      {"*.", "README", true},       {"*.", "song.raw", false},    {"so*g.raw", "so long.raw", true},
      {"?", "ab", false},           {"abc.*", "ABC", true},       {"*a*b", "xxaxxb", true},
      {"*a*b", "xxaxxbx", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

class DirectorySearches : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"b.raw", "A.RAW", "c.txt", "README", ".hidden", "with blank.raw"})
      dir.WriteFile(name, "1234");
    fs::create_directory(dir / "sub");
    ASSERT_EQ(mkfifo((dir / "pipe.raw").c_str(), 0600), 0);
  }
  std::vector<std::string> Found(const std::string& pattern, uint8_t attributes) {
    std::vector<std::string> names;
    DirectorySearch search;
    for (int r = dos.FindFirst((dir.Path() / pattern).string(), attributes, search); r == 0;
         r = dos.FindNext(search))
      names.push_back(search.found.name);
    return names;
  }
  ScratchDirectory dir, stateHome;
  std::string savedStateHome;
  DosServices dos;
};

TEST_F(DirectorySearches, PatternsListSortedAndFilterByAttributes) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(Found("*.raw", 0), (Names{"A.RAW", "b.raw", "with blank.raw"}));
  EXPECT_EQ(Found("*.*", 0), (Names{"A.RAW", "b.raw", "c.txt", "README", "with blank.raw"}));
  EXPECT_EQ(Found("*.*", kAttributeDirectory),
            (Names{".", "..", "A.RAW", "b.raw", "c.txt", "README", "sub", "with blank.raw"}));
  EXPECT_EQ(Found("*", kAttributeHidden),
            (Names{".hidden", "A.RAW", "b.raw", "c.txt", "README", "with blank.raw"}));
  EXPECT_EQ(Found("p*", kAttributeSystem), (Names{"pipe.raw"}));
  EXPECT_EQ(Found("*.voc", kAttributeDirectory), Names{});
}

TEST_F(DirectorySearches, PlainNamesFindOneEntryAsTheFileSystemSpellsIt) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(Found("README", 0), Names{"README"});
  EXPECT_EQ(Found("readme", 0), Names{});
  EXPECT_EQ(Found("sub", 0), Names{});
  EXPECT_EQ(Found("sub", kAttributeDirectory), Names{"sub"});
  EXPECT_EQ(Found(".hidden", 0), Names{});
  EXPECT_EQ(Found(".hidden", kAttributeHidden), Names{".hidden"});
  EXPECT_EQ(Found("..", kAttributeDirectory), Names{".."});
  DirectorySearch search;
  ASSERT_EQ(dos.FindFirst((dir.Path() / "with blank.raw").string(), 0, search), 0);
  EXPECT_EQ(search.found.size, 4);
  EXPECT_EQ(search.found.attributes, kAttributeArchive);
}

TEST(DirectorySearch, TheRootHasNoDotEntriesAndThereIsOneDrive) {
  DosServices dos;
  DirectorySearch search;
  ASSERT_EQ(dos.FindFirst("/*", kAttributeDirectory, search), 0);
  for (const FoundEntry& e : search.matches) EXPECT_TRUE(e.name != "." && e.name != "..") << e.name;
  EXPECT_EQ(dos.SelectDrive(3), 1);
}

class Replacement : public ::testing::Test {
 protected:
  // The copies of rewrites in place go into a state directory of the test's own.
  void SetUp() override {
    if (const char* old = std::getenv("XDG_STATE_HOME")) savedStateHome = old;
    setenv("XDG_STATE_HOME", stateHome.Path().c_str(), 1);
  }
  void TearDown() override { setenv("XDG_STATE_HOME", savedStateHome.c_str(), 1); }
  std::vector<fs::path> Aside() const {
    std::vector<fs::path> files;
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(stateHome / "wavecarver", none))
      files.push_back(entry.path());
    return files;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  int Replace(const std::string& name, const std::string& bytes) {
    ReplacementFile file(dos);
    if (file.Create((dir / name).string()) != 0) return -1;
    file.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return file.Commit();
  }
  ScratchDirectory dir, stateHome;
  std::string savedStateHome;
  DosServices dos;
};

TEST_F(Replacement, TakesThePlaceOfTheOldFileKeepingItsPermissions) {
  dir.WriteFile("old.raw", "old contents");
  fs::permissions(dir / "old.raw", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(Replace("old.raw", "new"), 0);
  EXPECT_EQ(dir.ReadFile("old.raw"), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"old.raw"});
  EXPECT_EQ(fs::status(dir / "old.raw").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(Replacement, AFullDiskLeavesTheOldFileWholeAndNoTemporaryFile) {
  dir.WriteFile("old.raw", "old contents");
  dos.diskRoom = 3;
  EXPECT_EQ(Replace("old.raw", "longer new contents"), -1);
  EXPECT_EQ(dir.ReadFile("old.raw"), "old contents");
  EXPECT_EQ(Names(), std::vector<std::string>{"old.raw"});
}

// The temporary has no name until the commit, so a kill leaves nothing.
TEST_F(Replacement, TheNewFileHasNoNameUntilItIsCommitted) {
  {
    ReplacementFile file(dos);
    ASSERT_EQ(file.Create((dir / "new.raw").string()), 0);
    ASSERT_EQ(file.Write(reinterpret_cast<const uint8_t*>("abc"), 3), 0);
    EXPECT_TRUE(Names().empty());
  }
  EXPECT_TRUE(Names().empty());
}

TEST_F(Replacement, ARefusalLeavesTheOldFileAsItWas) {
  struct Case {
    const char* name;
    const char* target;
    void (*prepare)(const fs::path& dir);
  } cases[] = {
      {"read-only, even for root", "old.raw",
       [](const fs::path& d) { fs::permissions(d / "old.raw", fs::perms::owner_read); }},
      {"a link loop", "loop1",
       [](const fs::path& d) {
         fs::create_symlink("loop2", d / "loop1");
         fs::create_symlink("loop1", d / "loop2");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    scratch.WriteFile("old.raw", "old contents");
    c.prepare(scratch.Path());
    ReplacementFile file(dos);
    EXPECT_EQ(file.Create((scratch / c.target).string()), -1);
    EXPECT_EQ(scratch.ReadFile("old.raw"), "old contents");
  }
}

TEST_F(Replacement, OtherHardLinksSeeTheNewContent) {
  dir.WriteFile("old.raw", "old contents");
  fs::create_hard_link(dir / "old.raw", dir / "other.raw");
  ASSERT_EQ(Replace("old.raw", "new"), 0);
  EXPECT_EQ(dir.ReadFile("old.raw"), "new");
  EXPECT_EQ(dir.ReadFile("other.raw"), "new");
  EXPECT_EQ(fs::hard_link_count(dir / "old.raw"), 2u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"old.raw", "other.raw"}));
  EXPECT_TRUE(Aside().empty()) << "the copy goes once the rewrite is done";
}

// Killed, or the disk failing, in the middle of a rewrite in place: the
// file is part new, but its whole new content is named in the state
// directory, and the program's next start says where.
TEST_F(Replacement, ARewriteInPlaceCutShortLeavesTheWholeNewFileAside) {
  static constexpr size_t kStretch = 1 << 20, kSize = 3 * kStretch;
  const struct Case {
    const char* name;
    void (*afterAStretch)();
    bool killed;  // else the save fails
  } cases[] = {
      {"killed", [] { raise(SIGKILL); }, true},
      {"a write that fails",
       [] {
         signal(SIGXFSZ, SIG_IGN);
         const rlimit limit{kStretch + kStretch / 2, kStretch + kStretch / 2};
         setrlimit(RLIMIT_FSIZE, &limit);
       },
       false},
  };
  const std::vector<uint8_t> random = testing::RandomBytes(kSize, 7);
  const std::string old(kSize, 'o'), fresh(random.begin(), random.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.WriteFile("old.raw", old);
    fs::remove(dir / "other.raw");
    fs::create_hard_link(dir / "old.raw", dir / "other.raw");
    const pid_t child = fork();
    if (child == 0) {
      dos.afterRewriteStretch = c.afterAStretch;
      _exit(Replace("old.raw", fresh) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.killed)
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the rewrite never began";
    else
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "the save did not fail";
    const std::string after = dir.ReadFile("other.raw");
    EXPECT_EQ(after.substr(0, kStretch), fresh.substr(0, kStretch));
    EXPECT_NE(after, fresh) << "the rewrite was cut short";
    const std::vector<fs::path> aside = Aside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(aside[0].filename().string().ends_with("-old.raw.unfinished")) << aside[0];
    EXPECT_EQ(stateHome.ReadFile(fs::relative(aside[0], stateHome.Path()).string()), fresh);
    testing::WvStart start;
    start.environment = "XDG_STATE_HOME=" + stateHome.Path().string();
    const testing::WvRun next = testing::RunWv(dir, {}, "key Q\n", start);
    EXPECT_EQ(next.standardError,
              "wv: a save was cut short; the whole new file is in " + aside[0].string() + "\n");
    fs::remove(aside[0]);
  }
}

// The file gone by the commit (a directory in its place): the rewrite never
// begins, the save fails, and nothing is left aside.
TEST_F(Replacement, ARewriteInPlaceThatCannotBeginLeavesNoCopy) {
  dir.WriteFile("old.raw", "old contents");
  fs::create_hard_link(dir / "old.raw", dir / "other.raw");
  ReplacementFile file(dos);
  ASSERT_EQ(file.Create((dir / "old.raw").string()), 0);
  ASSERT_EQ(file.Write(reinterpret_cast<const uint8_t*>("new"), 3), 0);
  fs::remove(dir / "old.raw");
  fs::create_directory(dir / "old.raw");
  EXPECT_EQ(file.Commit(), -1);
  EXPECT_EQ(dir.ReadFile("other.raw"), "old contents");
  EXPECT_TRUE(Aside().empty());
}

TEST_F(Replacement, ADanglingLinkCreatesItsTarget) {
  fs::create_symlink("made.raw", dir / "link.raw");
  ASSERT_EQ(Replace("link.raw", "new"), 0);
  EXPECT_TRUE(fs::is_symlink(dir / "link.raw"));
  EXPECT_EQ(dir.ReadFile("made.raw"), "new");
}

TEST_F(Replacement, ADeletedDirectoryTakesNoFile) {
  const fs::path start = fs::current_path();
  fs::create_directory(dir / "gone");
  fs::current_path(dir / "gone");
  fs::remove(dir / "gone");
  ReplacementFile file(dos);
  const int created = file.Create("new.raw");
  const std::string where = dos.GetCurrentDirectory();
  fs::current_path(start);
  EXPECT_EQ(created, -1);
  EXPECT_EQ(where, ".") << "no other directory stands in for it";
  EXPECT_FALSE(fs::exists("/new.raw"));
}

TEST_F(Replacement, ThroughALinkTheTargetIsReplacedAndTheLinkStays) {
  dir.WriteFile("target.raw", "old");
  fs::create_symlink("target.raw", dir / "link.raw");
  ASSERT_EQ(Replace("link.raw", "new"), 0);
  EXPECT_TRUE(fs::is_symlink(dir / "link.raw"));
  EXPECT_EQ(dir.ReadFile("target.raw"), "new");
}

TEST_F(Replacement, RefusesWhatIsNoPlainFileAndMissingDirectories) {
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(Replace("pipe", "x"), -1);
  EXPECT_EQ(Replace("missing/x.raw", "x"), -1);
  EXPECT_EQ(Names(), std::vector<std::string>{"pipe"});
}

TEST(OpenForReading, DirectoriesAreNoFiles) {
  ScratchDirectory dir;
  DosServices dos;
  EXPECT_EQ(dos.OpenForReading(dir.Path().string()), nullptr);
  EXPECT_EQ(dos.OpenForReading((dir / "missing").string()), nullptr);
}

}  // namespace
}  // namespace wv
