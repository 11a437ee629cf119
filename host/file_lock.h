// Locks on files as flock takes them: on the open file, so a process frees
// its locks when it ends, however it ends, and no other opening of the same
// file, in this process or another, shares them.
#pragma once
#include <sys/types.h>

#include <string>

namespace wv {

// Opens name (open's flags and mode) and takes the exclusive lock on the file
// it opened, waiting for it or not. The name must then still stand for that
// file (a holder may have removed it, or a save renamed another file over it,
// while this one waited), else the file there now is opened and locked. The
// descriptor, or -1 with errno (EWOULDBLOCK: another holds it). Where the file
// system takes no such locks the file is opened all the same, unlocked.
int OpenLocked(const std::string& name, int flags, bool wait, mode_t mode = 0);

// What a running program holds for a file it works on: a small lock file in
// the state directory, named from the file's real path, locked, holding the
// process id on its first line and the file's path on the second. A process
// that ends frees it; one that releases it removes the lock file too.
class EditorLock {
 public:
  EditorLock() = default;
  ~EditorLock() { Release(); }
  EditorLock(EditorLock&& other) noexcept { *this = std::move(other); }
  EditorLock& operator=(EditorLock&& other) noexcept;

  // The lock for the file at realPath (see RealPathOf): held, unless another
  // process holds it or the state directory cannot be used.
  static EditorLock Take(const std::string& realPath);

  bool Held() const { return descriptor >= 0; }
  bool HeldElsewhere() const { return elsewhere; }
  long Holder() const { return holder; }  // the process that holds it, when another does
  const std::string& File() const { return file; }
  void Release();

 private:
  int descriptor = -1;
  bool elsewhere = false;
  long holder = 0;       // as its lock file names it
  std::string file;      // the real path it is for
  std::string lockName;  // the lock file
};

// Removes the lock files that no running program holds, as crashes leave them.
void RemoveFreeLocks();

}  // namespace wv
