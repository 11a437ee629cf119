#include "files/unsaved_work.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "files/sample_file.h"
#include "shell/editor.h"
#include "store/undo_history.h"

namespace wv {

namespace {

namespace fs = std::filesystem;

constexpr const char* kStateFolder = "wavecarver";
constexpr const char* kRecoveryExtension = ".wav";
constexpr size_t kStampLength = 15;  // YYYYMMDD-HHMMSS

// $XDG_STATE_HOME, else ~/.local/state, as the XDG base directories say.
fs::path StateDirectory() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && *state == '/') return fs::path(state) / kStateFolder;
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  return fs::path(home) / ".local" / "state" / kStateFolder;
}

bool IsRecovery(const std::string& name) {
  return name.size() > kStampLength && name[8] == '-' && name[kStampLength] == '-' &&
         name.ends_with(kRecoveryExtension) &&
         std::all_of(name.begin(), name.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
}

// Named by time first, so the names sort oldest first.
void KeepNewest(const fs::path& directory) {
  std::error_code error;
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(directory, error))
    if (IsRecovery(entry.path().filename().string())) kept.push_back(entry.path());
  std::sort(kept.begin(), kept.end());
  for (size_t i = 0; i + kKeptRecoveries < kept.size(); ++i) fs::remove(kept[i], error);
}

}  // namespace

std::string KeepUnsavedWork(Editor& ed) {
  if (!SampleChanged(ed) || ed.EditLen <= 0) return "";
  const fs::path directory = StateDirectory();
  std::error_code error;
  if (directory.empty() || (fs::create_directories(directory, error), error)) return "";
  char stamp[kStampLength + 1];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string stem = std::string(stamp) + "-" + fs::path(ed.FileName).filename().string();
  fs::path file = directory / (stem + kRecoveryExtension);
  for (int n = 1; fs::exists(file, error); ++n)
    file = directory / (stem + "-" + std::to_string(n) + kRecoveryExtension);
  if (WriteWaveFile(ed, file.string(), ed.Speed) != 0) return "";
  KeepNewest(directory);
  return file.string();
}

}  // namespace wv
