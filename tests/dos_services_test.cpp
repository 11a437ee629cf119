/*
 * Checks the DOS-style file services on a real file system: wildcard matching, directory searches,
 * opening for reading and, above all, saving through ReplacementFile's Create, Write and Commit.
 * Commit normally renames the new file over the old one, but rewrites the old one in place when it
 * has other hard links, keeping a whole copy in the state directory meanwhile. Saves that are
 * killed, fail or overlap run in forked children, where hooks in DosServices act at a chosen
 * moment and the parent looks at what is on the disk. Some tests then start the real program to
 * read its report of a save cut short.
 */
#include "machine/dos_services.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "tests/run_wv.h"
#include "tests/sample_bytes.h"

namespace wv {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;

// *.* takes names without a dot too, while *. takes those alone, and ? stands for exactly one
// character, so s?ng.* refuses sng.voc. A pattern has to reach the end of the name: *a*b fits
// xxaxxb but not xxaxxbx.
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

// Searches one directory that holds names in both cases, a hidden file, a name with a blank, a
// subdirectory and a pipe.
class DirectorySearches : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"b.raw", "A.RAW", "c.txt", "README", ".hidden", "with blank.raw"})
      dir.WriteFile(name, "1234");
    fs::create_directory(dir / "sub");
    // A pipe is neither a plain file nor a directory. Its name ends in .raw, so it would turn up
    // under *.raw if searches went by the name alone.
    ASSERT_EQ(mkfifo((dir / "pipe.raw").c_str(), 0600), 0);
  }
  // Collects names as a DOS program does, with FindFirst and then FindNext until one returns other
  // than 0; `search` carries the place between the calls. A search that finds nothing gives an
  // empty list.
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

// The order ignores case: README comes after c.txt, where plain byte order would put it first of
// all but A.RAW. An attribute adds its kind of entry to the plain files and does not leave those
// out.
TEST_F(DirectorySearches, PatternsListSortedAndFilterByAttributes) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(Found("*.raw", 0), (Names{"A.RAW", "b.raw", "with blank.raw"}));
  EXPECT_EQ(Found("*.*", 0), (Names{"A.RAW", "b.raw", "c.txt", "README", "with blank.raw"}));
  // The dot entries come with the directories, but .hidden still needs its own attribute.
  EXPECT_EQ(Found("*.*", kAttributeDirectory),
            (Names{".", "..", "A.RAW", "b.raw", "c.txt", "README", "sub", "with blank.raw"}));
  EXPECT_EQ(Found("*", kAttributeHidden),
            (Names{".hidden", "A.RAW", "b.raw", "c.txt", "README", "with blank.raw"}));
  // The pipe counts as a system file.
  EXPECT_EQ(Found("p*", kAttributeSystem), (Names{"pipe.raw"}));
  EXPECT_EQ(Found("*.voc", kAttributeDirectory), Names{});
}

// Without a wildcard the name goes by the file system's own spelling, so readme does not find
// README, although *.raw finds A.RAW. The attributes still decide whether the entry is shown.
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
  // The four bytes SetUp wrote.
  EXPECT_EQ(search.found.size, 4);
  EXPECT_EQ(search.found.attributes, kAttributeArchive);
}

TEST(DirectorySearch, TheRootHasNoDotEntriesAndThereIsOneDrive) {
  DosServices dos;
  DirectorySearch search;
  ASSERT_EQ(dos.FindFirst("/*", kAttributeDirectory, search), 0);
  // FindFirst has already gathered all the matches, so they can be checked without calling
  // FindNext.
  for (const FoundEntry& e : search.matches) EXPECT_TRUE(e.name != "." && e.name != "..") << e.name;
  EXPECT_EQ(dos.SelectDrive(3), 1);
}

// Gives a test one directory for the files it saves and another as the state directory, so that
// both can be listed for leftovers.
class Replacement : public ::testing::Test {
 protected:
  // The copies of rewrites in place go into a state directory of the test's own.
  void SetUp() override {
    if (const char* old = std::getenv("XDG_STATE_HOME")) savedStateHome = old;
    setenv("XDG_STATE_HOME", stateHome.Path().c_str(), 1);
  }
  void TearDown() override { setenv("XDG_STATE_HOME", savedStateHome.c_str(), 1); }
  // The files kept in the state directory. With the error code a directory that does not exist yet
  // counts as empty instead of throwing.
  std::vector<fs::path> Aside() const {
    std::vector<fs::path> files;
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(stateHome / "wavecarver", none))
      files.push_back(entry.path());
    return files;
  }
  // All the names in the directory, hidden temporaries included, sorted because a directory is
  // listed in no set order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // One whole save. The result of Write is not looked at, because Commit has to report an earlier
  // failed write itself; the full disk test relies on that. -1 means that Create refused or the
  // commit failed.
  int Replace(const std::string& name, const std::string& bytes) {
    ReplacementFile file(dos);
    if (file.Create((dir / name).string()) != 0) return -1;
    file.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return file.Commit();
  }
  ScratchDirectory dir, stateHome;
  std::string savedStateHome;
  // Tests set its room and hooks before a save. A forked child has its own copy, so a hook set
  // there does not touch the parent's.
  DosServices dos;
};

TEST_F(Replacement, TakesThePlaceOfTheOldFileKeepingItsPermissions) {
  dir.WriteFile("old.raw", "old contents");
  // Read and write for the owner, read for the group, none for others; the new file must be given
  // the same.
  fs::permissions(dir / "old.raw", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(Replace("old.raw", "new"), 0);
  EXPECT_EQ(dir.ReadFile("old.raw"), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"old.raw"});
  EXPECT_EQ(fs::status(dir / "old.raw").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(Replacement, AFullDiskLeavesTheOldFileWholeAndNoTemporaryFile) {
  dir.WriteFile("old.raw", "old contents");
  // Room for 3 bytes, while the new contents need 19.
  dos.diskRoom = 3;
  EXPECT_EQ(Replace("old.raw", "longer new contents"), -1);
  EXPECT_EQ(dir.ReadFile("old.raw"), "old contents");
  EXPECT_EQ(Names(), std::vector<std::string>{"old.raw"});
}

// The temporary has no name until the commit, so a kill leaves nothing.
TEST_F(Replacement, TheNewFileHasNoNameUntilItIsCommitted) {
  {
    // Goes out of scope without a Commit, so its destructor has to drop what was written.
    ReplacementFile file(dos);
    ASSERT_EQ(file.Create((dir / "new.raw").string()), 0);
    ASSERT_EQ(file.Write(reinterpret_cast<const uint8_t*>("abc"), 3), 0);
    // Looked at while the file is open and holds three bytes.
    EXPECT_TRUE(Names().empty());
  }
  EXPECT_TRUE(Names().empty());
}

// The refusal has to come from Create, before any byte is written. Root may write to a read-only
// file, so there the permission has to be looked at and not left to the open to refuse.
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
         // Each link names the other, so following them never reaches a file.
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

// A rename would give old.raw a new inode and leave other.raw with the old contents, so a file
// with a second link has to be rewritten where it is. The link count of 2 shows that the names
// still share one file.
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
  // The first kStretch bytes are compared below, so at least that many must be written before the
  // hook first runs, and fewer than kSize, or nothing would be cut short.
  static constexpr size_t kStretch = 1 << 20, kSize = 3 * kStretch;
  const struct Case {
    const char* name;
    void (*afterAStretch)();
    bool killed;  // else the save fails
  } cases[] = {
      {"killed", [] { raise(SIGKILL); }, true},
      {"a write that fails",
       [] {
         // Passing the size limit would kill the process by this signal; with the signal ignored
         // the write fails instead, which is the case wanted here.
         signal(SIGXFSZ, SIG_IGN);
         // One and a half stretches: the first is already written when the limit is set, and the
         // second runs into it.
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
    // A hard link cannot be made over an existing name, so the one from the round before goes
    // first; removing a missing file is no error.
    fs::remove(dir / "other.raw");
    fs::create_hard_link(dir / "old.raw", dir / "other.raw");
    // The save runs in a child because the hook kills or limits the process it runs in.
    const pid_t child = fork();
    if (child == 0) {
      dos.afterRewriteStretch = c.afterAStretch;
      // _exit runs no destructors, so the child does not clear away the directories the parent
      // still needs.
      _exit(Replace("old.raw", fresh) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.killed)
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the rewrite never began";
    else
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "the save did not fail";
    // Read through the other name, to show that the shared file itself was being rewritten.
    const std::string after = dir.ReadFile("other.raw");
    EXPECT_EQ(after.substr(0, kStretch), fresh.substr(0, kStretch));
    EXPECT_NE(after, fresh) << "the rewrite was cut short";
    const std::vector<fs::path> aside = Aside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(aside[0].filename().string().ends_with("-old.raw.unfinished")) << aside[0];
    // The part-written file can be made good from this copy, so it must hold all three stretches
    // and not just those that were written.
    EXPECT_EQ(stateHome.ReadFile(fs::relative(aside[0], stateHome.Path()).string()), fresh);
    testing::WvStart start;
    // Points the real program at the same state directory, where it finds the copy to report.
    start.environment = "XDG_STATE_HOME=" + stateHome.Path().string();
    const testing::WvRun next = testing::RunWv(dir, {}, "key Q\n", start);
    EXPECT_EQ(next.standardError,
              "wv: a save was cut short; the whole new file is in " + aside[0].string() + "\n");
    // The next round again expects exactly one file there.
    fs::remove(aside[0]);
  }
}

// The file gone by the commit (a directory in its place): the rewrite never
// begins, the save fails, and nothing is left aside.
TEST_F(Replacement, ARewriteInPlaceThatCannotBeginLeavesNoCopy) {
  dir.WriteFile("old.raw", "old contents");
  // The second link makes Commit choose the rewrite in place.
  fs::create_hard_link(dir / "old.raw", dir / "other.raw");
  ReplacementFile file(dos);
  ASSERT_EQ(file.Create((dir / "old.raw").string()), 0);
  ASSERT_EQ(file.Write(reinterpret_cast<const uint8_t*>("new"), 3), 0);
  // The name is lost between Write and Commit. The old contents live on under other.raw, which
  // shows below that nothing was written to them.
  fs::remove(dir / "old.raw");
  fs::create_directory(dir / "old.raw");
  EXPECT_EQ(file.Commit(), -1);
  EXPECT_EQ(dir.ReadFile("other.raw"), "old contents");
  EXPECT_TRUE(Aside().empty());
}

TEST_F(Replacement, ADanglingLinkCreatesItsTarget) {
  // The target is relative, so it lies beside the link and not in the current directory.
  fs::create_symlink("made.raw", dir / "link.raw");
  ASSERT_EQ(Replace("link.raw", "new"), 0);
  EXPECT_TRUE(fs::is_symlink(dir / "link.raw"));
  EXPECT_EQ(dir.ReadFile("made.raw"), "new");
}

// Linux lets a process stay in a directory that has been removed; a relative name then leads
// nowhere, and Create has to refuse it.
TEST_F(Replacement, ADeletedDirectoryTakesNoFile) {
  const fs::path start = fs::current_path();
  fs::create_directory(dir / "gone");
  fs::current_path(dir / "gone");
  fs::remove(dir / "gone");
  ReplacementFile file(dos);
  const int created = file.Create("new.raw");
  const std::string where = dos.GetCurrentDirectory();
  // Back before the checks, so that neither they nor later tests run in the removed directory.
  fs::current_path(start);
  EXPECT_EQ(created, -1);
  EXPECT_EQ(where, ".") << "no other directory stands in for it";
  // Where the file would land if the missing directory were taken as an empty text before the
  // slash.
  EXPECT_FALSE(fs::exists("/new.raw"));
}

// A rename over the link itself would turn it into a plain file and leave target.raw with the old
// contents.
TEST_F(Replacement, ThroughALinkTheTargetIsReplacedAndTheLinkStays) {
  dir.WriteFile("target.raw", "old");
  fs::create_symlink("target.raw", dir / "link.raw");
  ASSERT_EQ(Replace("link.raw", "new"), 0);
  EXPECT_TRUE(fs::is_symlink(dir / "link.raw"));
  EXPECT_EQ(dir.ReadFile("target.raw"), "new");
}

// Opening a pipe for writing can wait for a reader, so the save must refuse it and not hang. The
// names afterwards show that the missing directory was not made either.
TEST_F(Replacement, RefusesWhatIsNoPlainFileAndMissingDirectories) {
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(Replace("pipe", "x"), -1);
  EXPECT_EQ(Replace("missing/x.raw", "x"), -1);
  EXPECT_EQ(Names(), std::vector<std::string>{"pipe"});
}

// Tells the two ways of saving apart: the inode stays the same after a rewrite in place and
// changes after a rename. It is 0 if the file cannot be looked up.
ino_t InodeOf(const fs::path& file) {
  struct stat status {};
  stat(file.c_str(), &status);
  return status.st_ino;
}

// Whether the process waits for a file lock: the kernel lists the waiters
// in /proc/locks, "->" before each.
bool WaitsForALock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  // The blanks keep process 123 from being found in a line about 1234.
  const std::string mark = " " + std::to_string(pid) + " ";
  for (std::string line; std::getline(locks, line);)
    if (line.find("->") != std::string::npos && line.find(mark) != std::string::npos) return true;
  return false;
}

// Two saves of one file at once, the first rewriting it in place and held in
// the middle: the second, in place or by rename, waits for it, so the file is
// never part the one and part the other, and ends as the second left it.
TEST_F(Replacement, TwoSavesOfOneFileAtOnceComeOneAfterTheOther) {
  if (!fs::exists("/proc/locks")) GTEST_SKIP() << "no /proc/locks to see a save waiting";
  static constexpr size_t kStretch = 1 << 20, kSize = 3 * kStretch;
  // Different seeds, so the final contents tell which save came last, or that the two were mixed.
  const std::vector<uint8_t> one = testing::RandomBytes(kSize, 1), two = testing::RandomBytes(kSize, 2);
  const std::string first(one.begin(), one.end()), second(two.begin(), two.end());
  const struct {
    const char* name;
    bool secondByRename;
  } cases[] = {{"both in place", false}, {"the second by rename", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.WriteFile("old.raw", std::string(kSize, 'o'));
    fs::remove(dir / "other.raw");
    fs::create_hard_link(dir / "old.raw", dir / "other.raw");  // so the first rewrites in place
    // On `paused` the first save tells that it is in the middle of its rewrite, and on `resume`
    // the parent lets it go on.
    int paused[2], resume[2];
    ASSERT_EQ(pipe(paused), 0);
    ASSERT_EQ(pipe(resume), 0);
    const pid_t firstSave = fork();
    if (firstSave == 0) {
      bool held = false;
      dos.afterRewriteStretch = [&] {
        char byte = 0;
        // The hook may run after more than one stretch. exchange gives the old value of `held`, so
        // just the first call stops; the read then blocks until the parent writes a byte. Exit
        // code 2 tells a broken pipe from a failed save, which is 1.
        if (!std::exchange(held, true) && (write(paused[1], &byte, 1) != 1 || read(resume[0], &byte, 1) != 1))
          _exit(2);
      };
      _exit(Replace("old.raw", first) == 0 ? 0 : 1);
    }
    char byte = 0;
    // Blocks until the first save has written a stretch, so the second surely starts in the middle
    // of it.
    ASSERT_EQ(read(paused[0], &byte, 1), 1) << "the first rewrite never began";
    // With one link left the second save goes by rename, while the first has already begun in
    // place.
    if (c.secondByRename) fs::remove(dir / "other.raw");
    const ino_t inode = InodeOf(dir / "old.raw");
    const pid_t secondSave = fork();
    if (secondSave == 0) _exit(Replace("old.raw", second) == 0 ? 0 : 1);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool waited = false, ended = false;
    int status = 0;
    // Ends when the second save is seen waiting, when it has ended without waiting, or after
    // twenty seconds.
    while (!(waited = WaitsForALock(secondSave)) &&
           !(ended = waitpid(secondSave, &status, WNOHANG) == secondSave) &&
           std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(waited) << "the second save did not wait for the first";
    EXPECT_EQ(InodeOf(dir / "old.raw"), inode) << "another file took its place in the middle of the rewrite";
    // The first save is let go after the checks above, which need it held.
    ASSERT_EQ(write(resume[1], &byte, 1), 1);
    for (int fd : {paused[0], paused[1], resume[0], resume[1]}) close(fd);
    // A child can be waited for once; if the loop already did that, `status` holds its result.
    if (!ended) {
      ASSERT_EQ(waitpid(secondSave, &status, 0), secondSave);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(waitpid(firstSave, &status, 0), firstSave);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string after = dir.ReadFile("old.raw");
    EXPECT_TRUE(after == second) << (after == first ? "the first save came last"
                                                    : "part one, part the other");
    EXPECT_TRUE(Aside().empty());
  }
}

// Killed between naming its temporary beside the file and renaming it over
// it, a save leaves the old file whole and the temporary there: the next
// start names it, and the next save into that directory removes it, as it
// removes every such one whose process has gone, but no running one's.
TEST_F(Replacement, ATemporaryAKillLeftIsNamedAtTheNextStartAndGoesWithTheNextSaveBesideIt) {
  dir.WriteFile("old.raw", "old contents");
  const pid_t killed = fork();
  if (killed == 0) {
    // Runs when the temporary has its name beside the file but has not yet replaced it.
    dos.beforeRename = [] { raise(SIGKILL); };
    _exit(Replace("old.raw", "new contents") == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save never came to its rename";
  // The temporary's name carries the process number: process 4321 leaves .old.raw.wv4321-0.
  const std::string left = ".old.raw.wv" + std::to_string(killed) + "-0";
  EXPECT_EQ(Names(), (std::vector<std::string>{left, "old.raw"}));
  EXPECT_EQ(dir.ReadFile("old.raw"), "old contents");
  EXPECT_EQ(dir.ReadFile(left), "new contents");
  // The parent of the test is still running, so a temporary with its number has to be kept.
  const std::string running = ".old.raw.wv" + std::to_string(getppid()) + "-0";
  dir.WriteFile(running, "a running process's");
  // The program starts in another directory, so it has to learn of the leftover from the state
  // directory and not from the files around it.
  ScratchDirectory elsewhere;
  testing::WvStart start;
  start.environment = "XDG_STATE_HOME=" + stateHome.Path().string();
  const testing::WvRun named = testing::RunWv(elsewhere, {}, "key Q\n", start);
  EXPECT_EQ(named.standardError,
            "wv: a save was cut short before it replaced the file; what it wrote is in " +
                (dir / left).string() + "\n");
  // A save under another name: the clearing goes by the directory and not by the file being saved.
  ASSERT_EQ(Replace("new.raw", "new"), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{running, "new.raw", "old.raw"}));
  EXPECT_EQ(testing::RunWv(elsewhere, {}, "key Q\n", start).standardError, "");
  EXPECT_TRUE(Aside().empty()) << "its note went with it";
}

// Whether the shell command succeeded; a tool that is missing or a file system that refuses gives
// false.
bool Ran(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Single quotes keep blanks and other special characters from the shell; the path must hold no
// single quote itself.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Every extended attribute of the file, ACLs among them, as getfattr dumps them.
std::string AttributesOf(const fs::path& file) {
  // Stays empty if getfattr cannot be started. The dump names the file, so dumps compare equal
  // just for the same path.
  std::string dump;
  if (std::FILE* pipe = popen(("getfattr -d -m - -e hex " + Quoted(file) + " 2>/dev/null").c_str(), "r")) {
    for (int c; (c = std::fgetc(pipe)) != EOF;) dump += char(c);
    pclose(pipe);
  }
  return dump;
}

// A save by rename gives the new file what the old one had of extended
// attributes and ACLs, and nothing its directory would give it beside.
TEST_F(Replacement, ARenameKeepsTheOldFilesExtendedAttributesAndAcls) {
  if (!Ran("command -v setfattr && command -v getfattr"))
    GTEST_SKIP() << "setfattr and getfattr are missing (apt-get install attr)";
  // Tried on a file of its own first, so that a file system without user attributes skips the test
  // and does not fail it.
  dir.WriteFile("probe", "");
  if (!Ran("setfattr -n user.probe -v 1 " + Quoted(dir / "probe")))
    GTEST_SKIP() << "this file system takes no user extended attributes";
  // user::rw-, user 1234 r--, group::r--, mask::r--, other::---
  static const std::string acl =
      "0x0200000001000600ffffffff02000400d204000004000400ffffffff10000400ffffffff20000000ffffffff";
  const struct {
    const char* name;
    // Returns whether the attributes could be set. The lambdas can use `acl` without capturing it
    // because it is static, and without captures they turn into plain function pointers.
    bool (*prepare)(const fs::path& file, const fs::path& directory);
  } cases[] = {
      {"user attributes",
       [](const fs::path& file, const fs::path&) {
         // The second value holds a zero byte and 0xff, so a copy that treats values as text would
         // show.
         return Ran("setfattr -n user.origin -v drum " + Quoted(file)) &&
                Ran("setfattr -n user.bytes -v 0x00ff01 " + Quoted(file));
       }},
      {"an access ACL",
       [](const fs::path& file, const fs::path&) {
         return Ran("setfattr -n system.posix_acl_access -v " + acl + " " + Quoted(file));
       }},
      {"none, in a directory whose default ACL would give one",
       [](const fs::path&, const fs::path& directory) {
         // A file made in such a directory is given an ACL by the system, so the save has to take
         // it off again to match the old file, which had none.
         return Ran("setfattr -n system.posix_acl_default -v " + acl + " " + Quoted(directory));
       }},
  };
  std::string refused;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    const fs::path old = scratch / "old.raw";
    scratch.WriteFile("old.raw", "old contents");
    if (!c.prepare(old, scratch.Path())) {
      refused += std::string(refused.empty() ? "" : ", ") + c.name;
      continue;
    }
    // Taken before the save, as the old file is gone afterwards.
    const std::string attributes = AttributesOf(old);
    const fs::perms mode = fs::status(old).permissions();
    const ino_t inode = InodeOf(old);
    ReplacementFile file(dos);
    ASSERT_EQ(file.Create(old.string()), 0);
    ASSERT_EQ(file.Write(reinterpret_cast<const uint8_t*>("new"), 3), 0);
    ASSERT_EQ(file.Commit(), 0);
    // A rewrite in place would keep the attributes without any copying, so the inode has to show
    // that a new file took the name.
    EXPECT_NE(InodeOf(old), inode) << "renamed over, not rewritten in place";
    EXPECT_EQ(scratch.ReadFile("old.raw"), "new");
    EXPECT_EQ(AttributesOf(old), attributes);
    EXPECT_EQ(fs::status(old).permissions(), mode);
  }
  // Comes after the loop, so the cases the file system does take have been checked before the test
  // is reported as skipped.
  if (!refused.empty()) GTEST_SKIP() << "this file system refuses " << refused;
}

TEST(OpenForReading, DirectoriesAreNoFiles) {
  ScratchDirectory dir;
  DosServices dos;
  // On Linux fopen can open a directory for reading and fails at the first read, so the service
  // has to find this out itself.
  EXPECT_EQ(dos.OpenForReading(dir.Path().string()), nullptr);
  EXPECT_EQ(dos.OpenForReading((dir / "missing").string()), nullptr);
}

}  // namespace
}  // namespace wv
