// The safe save of the DOS services stand-in (declared in dos_services.h).
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "host/file_lock.h"
#include "host/processes.h"
#include "host/state_files.h"
#include "machine/dos_services.h"

namespace wv {

namespace {

// A temporary's own part (a dot, ".wv", a process id, a count) fits in
// the rest of the longest name the file system takes.
constexpr size_t kTemporaryStemLength = 200;
// As many links as the kernel follows before it calls it a loop.
constexpr int kMostLinks = 40;
constexpr mode_t kNewFileMode = 0666;  // less the umask
constexpr size_t kCopyChunk = 1 << 20;
// A temporary is named ".NAME.wvPID-COUNT".
constexpr const char* kTemporaryMark = ".wv";
constexpr size_t kTemporaryMarkLength = 3;

std::string BaseOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return kCurrentDirectory;
  return slash == 0 ? std::string(kRootDirectory) : path.substr(0, slash);
}

// The file a name stands for, through any links, or nothing for a loop. A
// link that points nowhere stands for the file it names, to be created.
std::optional<std::string> ResolveLinks(std::string path) {
  for (int i = 0; i < kMostLinks; ++i) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::vector<char> target(size_t(status.st_size) + 2);
    const ssize_t n = readlink(path.c_str(), target.data(), target.size() - 1);
    if (n < 0) return std::nullopt;
    const std::string to(target.data(), size_t(n));
    path = to[0] == '/' ? to : DirectoryOf(path) + "/" + to;
  }
  return std::nullopt;
}

bool InMyGroups(gid_t group) {
  if (group == getegid()) return true;
  const int n = getgroups(0, nullptr);
  std::vector<gid_t> groups(size_t(std::max(n, 0)));
  if (n <= 0 || getgroups(n, groups.data()) != n) return false;
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// A new file renamed over the old one keeps all of it: its only name, its
// owner and group (which root and the owner can give the new file), and a
// directory that takes a temporary.
bool RenameKeepsAll(const struct stat& old, const std::string& directory) {
  const bool root = geteuid() == 0;
  return old.st_nlink == 1 && (root || old.st_uid == geteuid()) && (root || InMyGroups(old.st_gid)) &&
         access(directory.c_str(), W_OK | X_OK) == 0;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t count, int64_t offset) {
  while (count > 0) {
    const ssize_t n = pwrite(fd, bytes, count, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n, count -= size_t(n), offset += n;
  }
  return true;
}

bool SyncDirectory(const std::string& directory) {
  const int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const bool synced = fsync(dir) == 0;
  close(dir);
  return synced;
}

std::string ProcessPathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool AllDigits(const std::string& text, size_t from, size_t to) {
  return from < to && std::all_of(text.begin() + long(from), text.begin() + long(to),
                                  [](char c) { return c >= '0' && c <= '9'; });
}

// The process a temporary's name says made it, or 0 for any other name.
long TemporaryMaker(const std::string& name) {
  const size_t mark = name.rfind(kTemporaryMark);
  if (name.empty() || name[0] != '.' || mark == std::string::npos || mark < 2) return 0;
  const size_t pid = mark + kTemporaryMarkLength, dash = name.find('-', pid);
  if (dash == std::string::npos || !AllDigits(name, pid, dash) || !AllDigits(name, dash + 1, name.size()))
    return 0;
  return std::strtol(name.c_str() + pid, nullptr, 10);
}

// A kill between naming a temporary and renaming it over its file leaves
// it: this user's, whose process has gone, go.
void RemoveLeftTemporaries(const std::string& where) {
  DIR* listing = opendir(where.c_str());
  if (!listing) return;
  while (const dirent* entry = readdir(listing)) {
    const long maker = TemporaryMaker(entry->d_name);
    if (maker == 0 || maker == getpid() || ProcessRunning(maker)) continue;
    const std::string path = where + "/" + entry->d_name;
    struct stat status;
    if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid())
      unlink(path.c_str());
  }
  closedir(listing);
}

// What list or get (in listxattr's or getxattr's way) gives, asked again if
// it grew meanwhile; nothing when it fails.
template <class Read>
std::optional<std::string> ReadAttributes(Read read) {
  for (;;) {
    const ssize_t length = read(nullptr, 0);
    if (length < 0) return std::nullopt;
    std::string bytes(size_t(length), '\0');
    const ssize_t got = read(bytes.data(), bytes.size());
    if (got >= 0) return bytes.substr(0, size_t(got));
    if (errno != ERANGE) return std::nullopt;
  }
}

// The names of a file's extended attributes; none where the file system
// keeps none.
template <class List>
std::optional<std::vector<std::string>> AttributeNames(List list) {
  const auto names = ReadAttributes(list);
  if (!names) return errno == ENOTSUP ? std::optional(std::vector<std::string>{}) : std::nullopt;
  std::vector<std::string> split;
  for (size_t at = 0; at < names->size(); at += split.back().size() + 1)
    split.emplace_back(names->c_str() + at);
  return split;
}

// Gives the new file exactly the old one's extended attributes, its ACLs
// (system.posix_acl_access) among them: those it already has alike stay,
// those the directory gave it and the old file lacks go. False when one
// cannot be given or taken.
bool KeepExtendedAttributes(const std::string& old, int fd) {
  const auto wanted = AttributeNames([&](char* b, size_t n) { return listxattr(old.c_str(), b, n); });
  const auto present = AttributeNames([&](char* b, size_t n) { return flistxattr(fd, b, n); });
  if (!wanted || !present) return false;
  for (const std::string& name : *present)
    if (std::find(wanted->begin(), wanted->end(), name) == wanted->end() &&
        fremovexattr(fd, name.c_str()) != 0)
      return false;
  for (const std::string& name : *wanted) {
    const auto value =
        ReadAttributes([&](char* b, size_t n) { return getxattr(old.c_str(), name.c_str(), b, n); });
    if (!value) return false;
    const auto had = ReadAttributes([&](char* b, size_t n) { return fgetxattr(fd, name.c_str(), b, n); });
    if (had != value && fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) != 0) return false;
  }
  return true;
}

}  // namespace

ReplacementFile::~ReplacementFile() { Abandon(); }

// The longest names leave no room for the temporary's additions: it takes
// only the start of the name.
std::string ReplacementFile::TemporaryName(const std::string& where, const std::string& base) {
  return where + "/." + base.substr(0, kTemporaryStemLength) + kTemporaryMark + std::to_string(getpid()) +
         "-" + std::to_string(dos.temporaryCount++);
}

int ReplacementFile::Create(const std::string& name) {
  Abandon();
  committed.reset();
  const auto target = ResolveLinks(name);
  if (!target || !dos.Reachable(*target)) return -1;
  finalName = *target;
  directory = DirectoryOf(finalName);
  const std::string base = BaseOf(finalName);
  struct stat status;
  // A directory deleted under the program (its link count 0) takes no file.
  if (base.empty() || stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_nlink == 0)
    return -1;
  struct stat old;
  const bool exists = stat(finalName.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return -1;
  // Read-only is refused, as opening it for writing was: for root too.
  if (exists && (access(finalName.c_str(), W_OK) != 0 || (old.st_mode & 0222) == 0)) return -1;
  const mode_t mode = exists ? (old.st_mode & 07777) : kNewFileMode;
  inPlace = exists && !RenameKeepsAll(old, directory);
  const auto open = [&](const std::string& where) {
    RemoveLeftTemporaries(where);
    fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return;
    // No unnamed files here: a hidden named one, removed on failure.
    while (fd < 0) {
      temporaryName = TemporaryName(where, base);
      temporaryNote = NoteTemporary(temporaryName);
      fd = ::open(temporaryName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      const int error = errno;
      if (fd < 0) ForgetTemporary(std::exchange(temporaryNote, ""));
      if (fd < 0 && error != EEXIST) {
        temporaryName.clear();
        return;
      }
    }
  };
  if (!inPlace) open(directory);
  if (exists && fd >= 0) {
    if (fchmod(fd, mode) != 0 ||
        ((old.st_uid != geteuid() || old.st_gid != getegid()) && fchown(fd, old.st_uid, old.st_gid) != 0)) {
      Abandon();
      return -1;
    }
    if (!KeepExtendedAttributes(finalName, fd)) DropTemporary();
  }
  // A directory that takes no temporary, or a temporary that cannot have all
  // the old file has: the old file is rewritten in place.
  inPlace = inPlace || (fd < 0 && exists);
  // Aside, where the new content can be named while the old file is
  // rewritten: where the program keeps its own files, else with temporaries.
  if (inPlace)
    for (const std::string& where : {MadeStateDirectory(), TemporaryDirectory()})
      if (fd < 0 && !where.empty()) open(asideDirectory = where);
  return fd >= 0 ? 0 : -1;
}

int ReplacementFile::Write(const uint8_t* bytes, size_t count) { return WriteAt(size, bytes, count); }

int ReplacementFile::WriteAt(int64_t offset, const uint8_t* bytes, size_t count) {
  if (fd < 0 || failed || offset < 0 || offset > size) return -1;
  // The disk's room goes only to what grows the file.
  size_t allowed = count;
  if (dos.diskRoom >= 0) {
    const int64_t growth = std::max<int64_t>(offset + int64_t(count) - size, 0);
    const int64_t granted = std::min(growth, dos.diskRoom);
    allowed = count - size_t(growth - granted);
    dos.diskRoom -= granted;
  }
  if (!WriteAll(fd, bytes, allowed, offset) || allowed != count) failed = true;
  size = std::max(size, offset + int64_t(allowed));
  return failed ? -1 : 0;
}

int ReplacementFile::Commit() {
  const int status =
      fd >= 0 && !failed && fsync(fd) == 0 ? (inPlace ? CommitInPlace() : CommitByRename()) : -1;
  Abandon();
  return status;
}

// The temporary gets a name beside the old file only now, and takes its
// place at once, once no other save is rewriting the old file in place.
int ReplacementFile::CommitByRename() {
  const int old = OpenLocked(finalName, O_RDONLY, true);
  while (temporaryName.empty()) {
    const std::string name = TemporaryName(directory, BaseOf(finalName));
    temporaryNote = NoteTemporary(name);
    if (LinkTemporary(name) == 0) {
      temporaryName = name;
      continue;
    }
    const int error = errno;
    ForgetTemporary(std::exchange(temporaryNote, ""));
    if (error == EEXIST) continue;
    if (old >= 0) close(old);
    return -1;
  }
  if (dos.beforeRename) dos.beforeRename();
  const bool renamed = std::rename(temporaryName.c_str(), finalName.c_str()) == 0;
  if (renamed) {
    temporaryName.clear();
    committed = IdentityOf(fd);
    SyncDirectory(directory);
  }
  if (old >= 0) close(old);
  return renamed ? 0 : -1;
}

int ReplacementFile::LinkTemporary(const std::string& name) const {
  return temporaryName.empty()
             ? linkat(AT_FDCWD, ProcessPathOf(fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW)
             : link(temporaryName.c_str(), name.c_str());
}

// The whole new content is named before the old file changes, and the name
// goes only once the rewrite is on the disk: a kill in the middle leaves a
// complete copy, which the next start names. Another save of the file, here
// or in another program, finishes first.
int ReplacementFile::CommitInPlace() {
  const int target = OpenLocked(finalName, O_WRONLY, true);
  if (target < 0) return -1;
  const std::string stem =
      asideDirectory + "/" + TimeStamped(BaseOf(finalName).substr(0, kTemporaryStemLength));
  std::string copy;
  for (int n = 0; copy.empty(); ++n) {
    std::string name = stem;
    if (n > 0) name.append("-").append(std::to_string(n));
    name += kUnfinishedSaveEnding;
    if (LinkTemporary(name) == 0)
      copy = name;
    else if (errno != EEXIST)
      break;
  }
  bool touched = false;
  const bool rewritten = !copy.empty() && SyncDirectory(asideDirectory) && RewriteInPlace(target, touched);
  if (rewritten) committed = IdentityOf(target);
  const bool closed = close(target) == 0;
  // A rewrite that failed half way keeps the copy too.
  if (!copy.empty() && (rewritten || !touched)) {
    std::remove(copy.c_str());
    SyncDirectory(asideDirectory);
  }
  return rewritten && closed ? 0 : -1;
}

// The old file is written over only with the room for all of the new content
// taken first, so a full disk refuses before the first byte changes.
bool ReplacementFile::RewriteInPlace(int target, bool& touched) {
  struct stat old;
  bool done = fstat(target, &old) == 0;
  if (done && size > old.st_size) {
    const int reserved = fallocate(target, FALLOC_FL_KEEP_SIZE, 0, size);
    done = reserved == 0 || errno == EOPNOTSUPP;
  }
  std::vector<uint8_t> chunk(kCopyChunk);
  for (int64_t at = 0; done && at < size;) {
    const ssize_t n = pread(fd, chunk.data(), std::min<int64_t>(int64_t(chunk.size()), size - at), at);
    touched = true;
    done = n > 0 && pwrite(target, chunk.data(), size_t(n), at) == n;  // a short write is a failure
    at += std::max<ssize_t>(n, 0);
    if (dos.afterRewriteStretch) dos.afterRewriteStretch();
  }
  return done && ftruncate(target, size) == 0 && fsync(target) == 0;
}

void ReplacementFile::DropTemporary() {
  if (fd >= 0) close(fd);
  fd = -1;
  if (!temporaryName.empty()) std::remove(temporaryName.c_str());
  temporaryName.clear();
  ForgetTemporary(std::exchange(temporaryNote, ""));
}

void ReplacementFile::Abandon() {
  DropTemporary();
  failed = false;
  inPlace = false;
  size = 0;
  asideDirectory.clear();
}

}  // namespace wv
