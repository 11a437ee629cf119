// What keeps two editors from spoiling one file: the lock this program holds
// for the file whose name the sample carries, and what each file it loaded
// or wrote was like then, so a change made on disk since is seen.
#pragma once
#include <map>
#include <optional>
#include <string>

#include "host/file_identity.h"
#include "host/file_lock.h"

namespace wv {

struct FileParts;

struct FileGuard {
  EditorLock lock;
  std::map<std::string, FileIdentity> known;  // by real path
};

// A load's hold on the file it reads: its lock (none when this program holds
// it already, or another does and the user opens it anyway) and the file as
// it was before the read.
struct FileClaim {
  std::string file;  // the real path
  EditorLock lock;
  std::optional<FileIdentity> identity;
};

// Before a load: the claim on the file the name stands for, or nothing when
// another Wavecarver holds it and the user does not open it anyway.
std::optional<FileClaim> ClaimFile(FileParts& files, const std::string& name);
// Once the load succeeded: the lock moves to its file.
void KeepClaim(FileParts& files, FileClaim claim);

// Before a save: whether it may write over the file the name stands for,
// asked when that changed on disk since this program loaded or wrote it.
bool MayWriteOver(FileParts& files, const std::string& name);
// After a write: the file as it left it.
void RememberWritten(FileParts& files, const std::string& name, const FileIdentity& identity);

// The lock follows the sample's file name wherever a save, an undo or a redo
// takes it: to a file this program has loaded or written, else nowhere.
void FollowFileName(FileParts& files);

}  // namespace wv
