// Stand-in for the DOS services the editor uses, on the real file system:
// current directory and drive, directory searches, files, the command
// interpreter and standard output. A system without drive letters has one
// drive, the root "/".
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/file_identity.h"

namespace wv {

// Directory entry attributes, as DOS reports them.
constexpr uint8_t kAttributeHidden = 0x02;
constexpr uint8_t kAttributeSystem = 0x04;
constexpr uint8_t kAttributeDirectory = 0x10;
constexpr uint8_t kAttributeArchive = 0x20;

constexpr const char* kRootDirectory = "/";
constexpr const char* kCurrentDirectory = ".";

struct FoundEntry {
  std::string name;  // without the directory part of the pattern
  int64_t size = 0;
  uint8_t attributes = 0;
};

// The state of one find-first / find-next search: every match, sorted.
struct DirectorySearch {
  std::vector<FoundEntry> matches;
  size_t next = 0;
  FoundEntry found;
};

// DOS wildcard matching, letter case ignored: "*" any run, "?" any one
// character, and a pattern ending in ".*" (or ".") also takes a name that
// has no dot, so "*.*" matches every name.
bool MatchesPattern(const std::string& pattern, const std::string& name);
bool HasWildcard(const std::string& name);

class DosServices;

// A file that takes the place of an existing one only once all of it is on
// the disk. The new content goes into a temporary without a name (linked in
// at commit, so a kill leaves nothing) beside the old file, and is renamed
// over it, with the old file's mode, owner, extended attributes and ACLs;
// where a rename would lose something of the old file (other hard links, its
// owner or group, extended attributes it cannot give, a directory that
// refuses the temporary) the temporary lies aside (the state directory, else
// the temporary one) and the old file is rewritten in place once the new
// content is safe, named there, and the room for it taken. Until Commit
// succeeds the old file stays whole; only a rewrite in place cut short changes
// part of it, and then its whole new content stays under that name (see
// UnfinishedSaves). Saves of one file, in this program or another, take the
// file's lock (flock) to rewrite or rename over it, so they come one after the
// other and the file is never part one and part another. A temporary named
// beside its file is noted in the state directory until it has taken the
// file's place: one that a kill left, the next start names (LeftTemporaries)
// and the next save into its directory removes.
class ReplacementFile {
 public:
  explicit ReplacementFile(DosServices& dos) : dos(dos) {}
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // 0, or -1 when the file may not be replaced: a read-only file, something
  // other than a plain file, a link loop, a directory that is gone.
  int Create(const std::string& name);
  // 0, or -1 when the bytes did not all reach the temporary.
  int Write(const uint8_t* bytes, size_t count);
  // The same at offset, up to the end of what was written (where a writer
  // that seeks back puts its header): what lies past the end grows it.
  int WriteAt(int64_t offset, const uint8_t* bytes, size_t count);
  int64_t Size() const { return size; }
  // Flushes and puts the new content in place: 0, or -1 with the old file
  // as it was and no temporary left (but for a rewrite in place that failed
  // half way, which leaves its copy).
  int Commit();
  // What the file is once a Commit succeeded.
  const std::optional<FileIdentity>& Committed() const { return committed; }

 private:
  void Abandon();
  void DropTemporary();
  int CommitByRename();
  int CommitInPlace();
  bool RewriteInPlace(int target, bool& touched);
  // Gives the temporary the name as well; 0, or -1 with errno.
  int LinkTemporary(const std::string& name) const;
  std::string TemporaryName(const std::string& where, const std::string& base);

  DosServices& dos;
  int fd = -1;
  bool failed = false;
  bool inPlace = false;
  int64_t size = 0;
  std::string temporaryName;  // only where no unnamed temporary can be made
  std::string temporaryNote;  // in the state directory, while temporaryName is beside the file
  std::optional<FileIdentity> committed;
  std::string finalName, directory;
  std::string asideDirectory;  // where the temporary of a rewrite in place lies
};

class DosServices {
 public:
  // The current directory as a native path.
  std::string GetCurrentDirectory() const;
  // 0 on success, -1 when the directory cannot be entered.
  int ChangeDirectory(const std::string& path);
  // Function 60h, TRUENAME: the whole path of a name taken from the current
  // directory (the name itself when the current directory has none).
  std::string TrueName(const std::string& name) const;
  // Makes drive (1 = A) current where drives exist; returns the number of
  // logical drives, which is 1 here.
  int SelectDrive(int drive);

  // Find first: 0 with the first match in search.found, or -1 when nothing
  // matches. Plain files always match; directories, hidden entries (names
  // beginning with a dot, "." and ".." apart) and system entries (anything
  // that is neither a file nor a directory) only when attributes ask for
  // them. A pattern without wildcards names one entry exactly, as the file
  // system spells it.
  int FindFirst(const std::string& pattern, uint8_t attributes, DirectorySearch& search) const;
  // Find next: 0 with the next match in search.found, or -1 at the end.
  int FindNext(DirectorySearch& search) const;

  // Opens a file for untranslated buffered reading; nullptr when it cannot
  // be opened or is anything but a plain file (a directory, a device or a
  // pipe would hang or flood the read).
  std::FILE* OpenForReading(const std::string& name) const;

  // Runs the user's own shell ($SHELL, else /bin/sh) in the terminal the
  // program was started from and waits for it.
  int RunShell();

  // Standard output (tests point it elsewhere).
  std::FILE* standardOutput = stdout;
  void Print(const char* text);
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Standard error: every error message the program shows goes there too,
  // on one line, and is counted, so a scripted run can end saying so.
  std::FILE* standardError = stderr;
  void ReportError(const char* message);
  int ErrorsReported() const { return errorsReported; }

  // When set, directories and files outside this directory count as
  // missing, so a scripted run with random input cannot wander the disk.
  std::string confinedTo;
  bool Reachable(const std::string& path) const;

  // Bytes that writes to files may still put on the disk before it is full;
  // -1 means no limit. Tests set it to stand for a full disk.
  int64_t diskRoom = -1;
  // Called in a rewrite in place after each stretch of the new content has
  // gone over the old file (tests end the process there).
  std::function<void()> afterRewriteStretch;
  // Called in a save by rename once the temporary has its name beside the
  // file, before it takes the file's place (tests end the process there).
  std::function<void()> beforeRename;
  // Numbers the temporary files of replacements.
  uint32_t temporaryCount = 0;
  int errorsReported = 0;
};

}  // namespace wv
