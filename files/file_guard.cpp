/*
 * Guards a sound file against a second editor with one lock and a map of file identities keyed by
 * real path, both in files.guard. A load calls ClaimFile before it reads and KeepClaim only after
 * it succeeds, so a failed load leaves both untouched. A save asks MayWriteOver first, which
 * compares the disk with what KeepClaim and RememberWritten put in the map.
 */
#include "files/file_guard.h"

#include <cstring>
#include <filesystem>
#include <utility>

#include "files/file_parts.h"
#include "machine/video_adapter.h"
#include "ui/message_box.h"
#include "ui/screen.h"

namespace wv {

namespace {

constexpr const char* kOpenElsewhereText = " is open in another Wavecarver (process ";
constexpr const char* kOpenAnywayText = "). Open it anyway (Y/N)?";
constexpr const char* kChangedOnDiskText = " changed on disk since it was loaded. Write over it (Y/N)?";
// A question fits the screen's width less a column of frame either side.
constexpr size_t kWidestQuestion = kScreenWidth / kCellWidth - 2;
constexpr const char* kCutMark = "...";

// The file's own name in a question, cut short where the rest would not fit.
std::string Question(const std::string& name, const std::string& after) {
  std::string shown = std::filesystem::path(name).filename().string();
  const size_t room = kWidestQuestion - after.size();
  // The mark counts toward the room: with room for 20, a name of 25 keeps its first 17 characters.
  if (shown.size() > room) shown = shown.substr(0, room - std::strlen(kCutMark)) + kCutMark;
  return shown + after;
}

}  // namespace

std::optional<FileClaim> ClaimFile(FileParts& files, const std::string& name) {
  // The identity is taken before the caller reads, so a change made during the load still shows at
  // the next save.
  FileClaim claim{RealPathOf(name), {}, IdentityOf(name)};
  if (files.guard.lock.Held() && files.guard.lock.File() == claim.file) return claim;
  claim.lock = EditorLock::Take(claim.file);
  if (!claim.lock.HeldElsewhere()) return claim;
  const std::string question =
      Question(name, kOpenElsewhereText + std::to_string(claim.lock.Holder()) + kOpenAnywayText);
  if (AskYesNo(files.ui, question.c_str())) return claim;
  return std::nullopt;
}

void KeepClaim(FileParts& files, FileClaim claim) {
  if (claim.identity) files.guard.known[claim.file] = *claim.identity;
  // When the lock was already held for this file, the claim's own is empty, and moving it in would
  // drop the held one.
  if (!(files.guard.lock.Held() && files.guard.lock.File() == claim.file))
    files.guard.lock = std::move(claim.lock);
}

bool MayWriteOver(FileParts& files, const std::string& name) {
  const auto known = files.guard.known.find(RealPathOf(name));
  if (known == files.guard.known.end()) return true;
  // A file gone has nothing to write over.
  const auto now = IdentityOf(name);
  if (!now || *now == known->second) return true;
  return AskYesNo(files.ui, Question(name, kChangedOnDiskText).c_str());
}

void RememberWritten(FileParts& files, const std::string& name, const FileIdentity& identity) {
  files.guard.known[RealPathOf(name)] = identity;
}

void FollowFileName(FileParts& files) {
  const std::string file = RealPathOf(files.sample.FileName);
  if (file == files.guard.lock.File()) return;
  // A name with no entry gets no lock, and the one on the former file is released.
  if (files.guard.known.contains(file))
    files.guard.lock = EditorLock::Take(file);
  else
    files.guard.lock.Release();
}

}  // namespace wv
