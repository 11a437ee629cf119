/*
 * Answers DOS-style file, directory, shell and message requests with POSIX calls and
 * std::filesystem. A search runs in two stages: FindFirst gathers the matching entries into the
 * caller's DirectorySearch, using the wildcard and attribute helpers, and FindNext then steps
 * through that list without touching the disk again. ChangeDirectory and OpenForReading first ask
 * Reachable whether the path lies inside the confined directory. Messages go through the stream
 * pointers of the object, which are flushed before a shell starts so that the output stays in
 * order.
 */
#include "machine/dos_services.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace wv {

namespace {

char Folded(char c) { return char(std::tolower(uint8_t(c))); }

// Matches in one pass, remembering only the last star. On a mismatch that star takes one more
// character and matching restarts behind it: "*ab" on "aab" fails at the second "a", restarts
// there and succeeds.
bool Glob(const char* pattern, const char* name) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' || (*pattern && Folded(*pattern) == Folded(*name))) {
      ++pattern, ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return !*pattern;
}

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

// Attributes of an entry as DOS would give them: dot-files are hidden, and
// whatever is neither a file nor a directory (devices, pipes, sockets) is a
// system entry, so a listing never offers it.
uint8_t AttributesOf(const std::string& name, const struct stat& status) {
  uint8_t attributes = S_ISDIR(status.st_mode)   ? kAttributeDirectory
                       : S_ISREG(status.st_mode) ? kAttributeArchive
                                                 : kAttributeSystem;
  if (name[0] == '.' && !IsDotEntry(name)) attributes |= kAttributeHidden;
  return attributes;
}

// The archive bit never counts against an entry. With mask 0x10, a hidden directory (0x12) leaves
// 0x02 and is refused, while a plain directory (0x10) leaves 0 and is taken.
bool Wanted(uint8_t entryAttributes, uint8_t mask) {
  constexpr uint8_t kSpecial = kAttributeHidden | kAttributeSystem | kAttributeDirectory;
  return (entryAttributes & kSpecial & ~mask) == 0;
}

// Puts "." and then ".." first, the rest by folded name. Names that differ only in case fall back
// to their exact spelling, so the order does not depend on how the directory returns them.
bool ListedBefore(const FoundEntry& a, const FoundEntry& b) {
  const bool aDot = IsDotEntry(a.name), bDot = IsDotEntry(b.name);
  if (aDot || bDot) return aDot && (!bDot || a.name < b.name);
  const auto folded = [](const std::string& s) {
    std::string f = s;
    std::transform(f.begin(), f.end(), f.begin(), Folded);
    return f;
  };
  const std::string fa = folded(a.name), fb = folded(b.name);
  return fa != fb ? fa < fb : a.name < b.name;
}

// Resolving links and ".." lets "/usr/.." count as the root too; a path that cannot be resolved
// gives an empty result and so is not the root.
bool IsRoot(const std::string& directory) {
  std::error_code error;
  return std::filesystem::canonical(directory, error) == kRootDirectory;
}

}  // namespace

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// A name with a dot must match the pattern as it stands. For one without, the ending is cut off
// and the rest tried: "REPORT.*" takes "report" through "REPORT".
bool MatchesPattern(const std::string& pattern, const std::string& name) {
  if (Glob(pattern.c_str(), name.c_str())) return true;
  if (name.find('.') != std::string::npos) return false;
  const size_t n = pattern.size();
  if (n >= 2 && pattern.compare(n - 2, 2, ".*") == 0)
    return Glob(pattern.substr(0, n - 2).c_str(), name.c_str());
  if (n >= 1 && pattern[n - 1] == '.') return Glob(pattern.substr(0, n - 1).c_str(), name.c_str());
  return false;
}

std::string DosServices::GetCurrentDirectory() const {
  std::error_code error;
  const auto path = std::filesystem::current_path(error);
  // A directory deleted under the program has no path: "." still names it,
  // so nothing is read or written anywhere else by mistake.
  return error ? std::string(kCurrentDirectory) : path.string();
}

std::string DosServices::TrueName(const std::string& name) const {
  std::error_code error;
  const auto path = std::filesystem::absolute(name, error);
  return error ? name : path.string();
}

int DosServices::ChangeDirectory(const std::string& path) {
  if (!Reachable(path)) return -1;
  return chdir(path.c_str()) == 0 ? 0 : -1;
}

// Both sides are resolved through links and ".." before they are compared, and a path whose last
// parts do not exist yet still resolves. Any error counts as unreachable.
bool DosServices::Reachable(const std::string& path) const {
  if (confinedTo.empty()) return true;
  if (path.empty()) return false;
  std::error_code error;
  const auto absolute = std::filesystem::absolute(path, error);
  if (error) return false;
  const std::string resolved = std::filesystem::weakly_canonical(absolute, error).string();
  if (error) return false;
  const std::string root = std::filesystem::weakly_canonical(confinedTo, error).string();
  // The added slash keeps "/tmp/ab" from passing as something inside "/tmp/a".
  return !error && (resolved == root || resolved.rfind(root + "/", 0) == 0);
}

int DosServices::SelectDrive(int) { return 1; }

int DosServices::FindFirst(const std::string& pattern, uint8_t attributes, DirectorySearch& search) const {
  // Emptied first, so after a failure FindNext finds nothing left over from an earlier search.
  search = DirectorySearch{};
  const size_t slash = pattern.rfind('/');
  // Keeps its trailing slash, so that adding an entry's name gives a path stat can use.
  const std::string directoryPart = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
  const std::string namePart = pattern.substr(directoryPart.size());
  if (namePart.empty()) return -1;
  struct stat status;
  if (!HasWildcard(namePart)) {
    if (stat(pattern.c_str(), &status) != 0) return -1;
    const uint8_t found = AttributesOf(namePart, status);
    if (Wanted(found, attributes))
      search.matches.push_back({namePart, S_ISREG(status.st_mode) ? int64_t(status.st_size) : 0, found});
  } else {
    const std::string directory = directoryPart.empty() ? "." : directoryPart;
    DIR* listing = opendir(directory.c_str());
    if (!listing) return -1;
    const bool atRoot = IsRoot(directory);
    while (const dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if ((atRoot && IsDotEntry(name)) || !MatchesPattern(namePart, name)) continue;
      // An entry that has vanished since it was read, or a link to nothing, is skipped without
      // ending the search.
      if (stat((directoryPart + name).c_str(), &status) != 0) continue;
      const uint8_t found = AttributesOf(name, status);
      if (Wanted(found, attributes))
        search.matches.push_back({name, S_ISREG(status.st_mode) ? int64_t(status.st_size) : 0, found});
    }
    closedir(listing);
    std::sort(search.matches.begin(), search.matches.end(), ListedBefore);
  }
  return FindNext(search);
}

int DosServices::FindNext(DirectorySearch& search) const {
  if (search.next >= search.matches.size()) return -1;
  search.found = search.matches[search.next++];
  return 0;
}

std::FILE* DosServices::OpenForReading(const std::string& name) const {
  if (!Reachable(name)) return nullptr;
  // Not blocking on the open itself, in case the name is a pipe.
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat status;
  // The checks are made on the open descriptor, so they concern the very file that will be read.
  // Setting the flags to 0 then takes O_NONBLOCK off again.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
    close(fd);
    return nullptr;
  }
  // On success the stream owns the descriptor, and the caller's fclose closes both.
  std::FILE* file = fdopen(fd, "rb");
  if (!file) close(fd);
  return file;
}

int DosServices::RunShell() {
  const char* shell = std::getenv("SHELL");
  if (!shell || !*shell) shell = "/bin/sh";
  // Text still in the buffer would otherwise be copied into the child and come out after the
  // shell's own output.
  std::fflush(standardOutput);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // The shell's own pipes and size limit end its commands as usual,
    // whatever we ignore.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    execl(shell, shell, static_cast<char*>(nullptr));
    // Reached only when the shell could not be started; _exit leaves the parent's buffers and exit
    // handlers alone.
    _exit(127);
  }
  int status = 0;
  // A signal may interrupt the wait, which is then simply taken up again.
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void DosServices::Print(const char* text) {
  std::fputs(text, standardOutput);
  std::fflush(standardOutput);
}

// Runs of blanks and newlines shrink to one space and those at either end go: "Disk\n full\n"
// becomes "Disk full".
void DosServices::ReportError(const char* message) {
  std::string line;
  for (const char* c = message; *c; ++c) {
    const bool blank = *c == '\n' || *c == ' ';
    if (blank && (line.empty() || line.back() == ' ')) continue;
    line += blank ? ' ' : *c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  std::fprintf(standardError, "wv: %s\n", line.c_str());
  ++errorsReported;
}

void DosServices::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(standardOutput, format, args);
  va_end(args);
  std::fflush(standardOutput);
}

}  // namespace wv
