#include "host/state_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace wv {

namespace {

namespace fs = std::filesystem;

constexpr const char* kStateFolder = "wavecarver";
constexpr size_t kDateLength = 8;        // YYYYMMDD
constexpr size_t kTimeStampLength = 15;  // YYYYMMDD-HHMMSS

bool AllDigits(const std::string& text, size_t from, size_t to) {
  return std::all_of(text.begin() + long(from), text.begin() + long(to),
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string StateDirectory() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && *state == '/') return (fs::path(state) / kStateFolder).string();
  const char* home = std::getenv("HOME");
  if (!home || !*home) return "";
  return (fs::path(home) / ".local" / "state" / kStateFolder).string();
}

std::string MadeStateDirectory() {
  const std::string directory = StateDirectory();
  std::error_code error;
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
      if (IsTimeStamped(name) && name.ends_with(kUnfinishedSaveEnding) &&
          lstat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid())
        found.push_back(entry.path().string());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace wv
