/*
 * Derives the program's directories from environment variables and keeps its records in file names
 * there rather than in an index. A time stamp and an ending mark an unfinished save. A symbolic
 * link named after a process id ties a temporary to the process that made it, so a later run can
 * tell whether its maker still runs. Failures to make a directory or a note come back as empty
 * strings, which ForgetTemporary accepts.
 */
#include "host/state_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "host/processes.h"

namespace wv {

namespace {

namespace fs = std::filesystem;

constexpr const char* kStateFolder = "wavecarver";
constexpr size_t kDateLength = 8;        // YYYYMMDD
constexpr size_t kTimeStampLength = 15;  // YYYYMMDD-HHMMSS
// PID-COUNT.temporary, a link to the temporary.
constexpr const char* kTemporaryNoteEnding = ".temporary";

// Keeps names apart within one process, as the process id does between processes.
std::atomic<unsigned> notesMade{0};

// Tests the half-open range from..to; an empty range passes.
bool AllDigits(const std::string& text, size_t from, size_t to) {
  return std::all_of(text.begin() + long(from), text.begin() + long(to),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// The process that made the note, or 0 for another name.
long NoteMaker(const std::string& name) {
  // The ending holds no dash, so the first dash lies before it and the second digit range cannot
  // be inverted. For 4711-0.temporary the dash is at 4 and strtol stops there, giving 4711.
  const size_t dash = name.find('-');
  if (!name.ends_with(kTemporaryNoteEnding) || dash == 0 || dash == std::string::npos ||
      !AllDigits(name, 0, dash) ||
      !AllDigits(name, dash + 1, name.size() - std::strlen(kTemporaryNoteEnding)))
    return 0;
  return std::strtol(name.c_str(), nullptr, 10);
}

}  // namespace

std::string StateDirectory() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is ignored and HOME is tried instead.
  if (state && *state == '/') return (fs::path(state) / kStateFolder).string();
  const char* home = std::getenv("HOME");
  if (!home || !*home) return "";
  return (fs::path(home) / ".local" / "state" / kStateFolder).string();
}

std::string MadeStateDirectory() {
  const std::string directory = StateDirectory();
  std::error_code error;
  // The comma runs create_directories first and then tests its error; a directory already there is
  // no error.
  if (directory.empty() || (fs::create_directories(directory, error), error)) return "";
  return directory;
}

std::string TemporaryDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

std::string TimeStamped(const std::string& base) {
  char stamp[kTimeStampLength + 1];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return std::string(stamp) + "-" + base;
}

bool IsTimeStamped(const std::string& name) {
  // The length test comes first: it keeps the indexes in range and demands at least one character
  // after the second dash.
  return name.size() > kTimeStampLength + 1 && name[kDateLength] == '-' && name[kTimeStampLength] == '-' &&
         AllDigits(name, 0, kDateLength) && AllDigits(name, kDateLength + 1, kTimeStampLength);
}

std::vector<std::string> UnfinishedSaves() {
  std::vector<std::string> found;
  for (const std::string& directory : {StateDirectory(), TemporaryDirectory()}) {
    std::error_code error;
    if (directory.empty()) continue;
    for (const auto& entry : fs::directory_iterator(directory, error)) {
      const std::string name = entry.path().filename().string();
      struct stat status;
      // lstat does not follow links, so a link with a fitting name is left out, as are other
      // users' files in a shared temporary directory.
      if (IsTimeStamped(name) && name.ends_with(kUnfinishedSaveEnding) &&
          lstat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid())
        found.push_back(entry.path().string());
    }
  }
  // Full paths are sorted, so the order is by age only within one directory.
  std::sort(found.begin(), found.end());
  return found;
}

std::string NoteTemporary(const std::string& temporary) {
  const std::string directory = MadeStateDirectory();
  if (directory.empty()) return "";
  const std::string note =
      directory + "/" + std::to_string(getpid()) + "-" + std::to_string(notesMade++) + kTemporaryNoteEnding;
  std::error_code error;
  // The target is made absolute because a relative one would be resolved from the note's
  // directory. A link may name a file that does not exist yet, so the note can come first.
  fs::create_symlink(fs::absolute(temporary, error), note, error);
  return error ? "" : note;
}

void ForgetTemporary(const std::string& note) {
  if (!note.empty()) unlink(note.c_str());
}

std::vector<std::string> LeftTemporaries() {
  std::vector<std::string> left;
  const std::string directory = StateDirectory();
  std::error_code error;
  if (directory.empty()) return left;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    const long maker = NoteMaker(entry.path().filename().string());
    // If the id now belongs to another process, the note waits until that one has gone too.
    if (maker == 0 || ProcessRunning(maker) || !entry.is_symlink(error)) continue;
    const fs::path temporary = fs::read_symlink(entry.path(), error);
    struct stat status;
    if (!error && lstat(temporary.c_str(), &status) == 0 && S_ISREG(status.st_mode))
      left.push_back(temporary.string());
    else
      fs::remove(entry.path(), error);
  }
  std::sort(left.begin(), left.end());
  return left;
}

}  // namespace wv
