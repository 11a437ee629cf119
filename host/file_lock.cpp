/*
 * Lets one process at a time claim a file, through a lock file named by a hash of the real path.
 * Take locks that file and writes its process id there or, when refused, reads the holder's id.
 * Release and RemoveFreeLocks unlink a lock file while its descriptor is still open, so OpenLocked
 * checks after locking that the name still leads to the same inode, and otherwise starts again.
 */
#include "host/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <utility>

#include "host/processes.h"
#include "host/state_files.h"

namespace wv {

namespace {

constexpr const char* kLockEnding = ".lock";
constexpr size_t kHashDigits = 16;
constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;
constexpr mode_t kLockFileMode = 0600;
// A new holder writes its id just after taking the lock: a reader that finds
// none yet, or a gone process's, reads again a little later.
constexpr int kHolderReads = 100;
constexpr auto kHolderReadPause = std::chrono::milliseconds(1);
constexpr size_t kLongestHolderLine = 24;

bool SameFile(int descriptor, const std::string& name) {
  struct stat opened, named;
  return fstat(descriptor, &opened) == 0 && stat(name.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// FNV-1a: short, and the same in every run.
std::string LockFileName(const std::string& realPath) {
  uint64_t hash = kFnvOffset;
  for (const char c : realPath) hash = (hash ^ uint8_t(c)) * kFnvPrime;
  char name[kHashDigits + 1];
  std::snprintf(name, sizeof name, "%016" PRIx64, hash);
  return std::string(name) + kLockEnding;
}

// The first character that is not a hex digit must be the dot at index 16, so a sweep passes over
// other files in the directory.
bool IsLockFileName(const std::string& name) {
  return name.size() == kHashDigits + std::char_traits<char>::length(kLockEnding) &&
         name.ends_with(kLockEnding) && name.find_first_not_of("0123456789abcdef") == kHashDigits;
}

// The id comes first, so a reader never sees a line of two holders.
void WriteHolder(int descriptor, const std::string& realPath) {
  const std::string text = std::to_string(getpid()) + "\n" + realPath + "\n";
  // Cut to length only after a full write: the end of a longer path from an earlier holder would
  // otherwise trail behind the new text.
  if (pwrite(descriptor, text.data(), text.size(), 0) == ssize_t(text.size()))
    (void)!ftruncate(descriptor, off_t(text.size()));
}

long ReadHolder(const std::string& lockName) {
  char line[kLongestHolderLine + 1] = {};
  const int descriptor = open(lockName.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return 0;
  const ssize_t n = pread(descriptor, line, kLongestHolderLine, 0);
  close(descriptor);
  long pid = 0;
  // Stops at the newline, so 4242 followed by a path line gives 4242; an empty file or a failed
  // read (n of 0 or -1) gives 0.
  for (ssize_t i = 0; i < n && line[i] >= '0' && line[i] <= '9'; ++i) pid = pid * 10 + (line[i] - '0');
  return pid;
}

}  // namespace

int OpenLocked(const std::string& name, int flags, bool wait, mode_t mode) {
  for (;;) {
    const int descriptor = open(name.c_str(), flags | O_CLOEXEC, mode);
    if (descriptor < 0) return -1;
    int locked;
    while ((locked = flock(descriptor, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
    }
    if (locked != 0 && errno == EWOULDBLOCK) {
      close(descriptor);
      // close may change errno, and Take tells a held lock from other failures by this value.
      errno = EWOULDBLOCK;
      return -1;
    }
    if (SameFile(descriptor, name)) return descriptor;
    close(descriptor);
  }
}

EditorLock& EditorLock::operator=(EditorLock&& other) noexcept {
  if (this == &other) return *this;
  // Drops the lock this object had before taking over the other's; the other is left with -1, so
  // its destructor unlinks nothing.
  Release();
  descriptor = std::exchange(other.descriptor, -1);
  elsewhere = std::exchange(other.elsewhere, false);
  holder = std::exchange(other.holder, 0);
  file = std::move(other.file);
  lockName = std::move(other.lockName);
  return *this;
}

EditorLock EditorLock::Take(const std::string& realPath) {
  EditorLock lock;
  lock.file = realPath;
  const std::string directory = MadeStateDirectory();
  if (directory.empty()) return lock;
  lock.lockName = directory + "/" + LockFileName(realPath);
  // At most 100 tries with 1 ms pauses, about 0.1 s; if no running holder was found by then, the
  // result still says elsewhere, with the last id read.
  for (int read = 0; read < kHolderReads; ++read) {
    lock.descriptor = OpenLocked(lock.lockName, O_RDWR | O_CREAT, false, kLockFileMode);
    lock.elsewhere = lock.descriptor < 0 && errno == EWOULDBLOCK;
    if (lock.descriptor >= 0) WriteHolder(lock.descriptor, realPath);
    if (!lock.elsewhere) return lock;
    lock.holder = ReadHolder(lock.lockName);
    if (ProcessRunning(lock.holder)) return lock;
    std::this_thread::sleep_for(kHolderReadPause);
  }
  return lock;
}

// Removed while still locked: one who waited for it finds the name gone and
// makes a new one.
void EditorLock::Release() {
  // Without a descriptor the lock file may be another process's, so it must stay.
  if (descriptor >= 0) {
    unlink(lockName.c_str());
    close(descriptor);
  }
  descriptor = -1;
  elsewhere = false;
  holder = 0;
  file.clear();
  lockName.clear();
}

void RemoveFreeLocks() {
  const std::string directory = StateDirectory();
  if (directory.empty()) return;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (!IsLockFileName(entry.path().filename().string())) continue;
    // Does not wait, so a held file is skipped at once; a Take refused during this brief hold can
    // try again.
    const int descriptor = OpenLocked(entry.path().string(), O_RDWR, false);
    if (descriptor < 0) continue;
    unlink(entry.path().c_str());
    close(descriptor);
  }
}

}  // namespace wv
