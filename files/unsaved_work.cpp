#include "files/unsaved_work.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

#include "document/undo_history.h"
#include "files/file_parts.h"
#include "files/sample_file.h"
#include "files/sound_file.h"
#include "host/state_files.h"

namespace wv {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRecoveryExtension = ".wav";

bool IsRecovery(const std::string& name) {
  return IsTimeStamped(name) && FormatForName(name) == SoundFormat::Wave;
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

// The file the sample went into in directory, or empty when it could not
// be written there.
std::string KeepIn(FileParts& files, const fs::path& directory) {
  // A name that ends in ".wav" already (in any letter case) keeps its own.
  std::string name = fs::path(files.sample.FileName).filename().string();
  std::string extension(kRecoveryExtension);
  if (FormatForName(name) == SoundFormat::Wave) {
    extension = name.substr(name.size() - kRecoveryExtension.size());
    name.resize(name.size() - extension.size());
  }
  const std::string stem = TimeStamped(name);
  fs::path file = directory / (stem + extension);
  std::error_code error;
  for (int n = 1; fs::exists(file, error); ++n)
    file = directory / (stem + "-" + std::to_string(n) + extension);
  if (WriteWaveFile(files, file.string(), files.sample.Speed) != 0) return "";
  return file.string();
}

}  // namespace

bool HasUnsavedWork(const FileParts& files) { return SampleChanged(files.undo) && files.sample.EditLen > 0; }

std::string KeepUnsavedWork(FileParts& files) {
  if (!HasUnsavedWork(files)) return "";
  if (const std::string directory = MadeStateDirectory(); !directory.empty()) {
    if (std::string kept = KeepIn(files, directory); !kept.empty()) {
      KeepNewest(directory);
      return kept;
    }
  }
  // Others' files lie there too: nothing is cleared away.
  return KeepIn(files, TemporaryDirectory());
}

}  // namespace wv
