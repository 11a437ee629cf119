// Runs the real wv binary, headless, on an events script in a scratch
// directory, for end-to-end tests.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace wv::testing {

struct WvRun {
  int exitStatus = -1;
  std::string standardOutput;
  std::string standardError;
};

// A fresh directory under the system's temporary directory, removed with it.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& Path() const { return path; }
  std::filesystem::path operator/(const std::string& name) const { return path / name; }
  void WriteFile(const std::string& name, const std::string& bytes) const;
  std::string ReadFile(const std::string& name) const;

 private:
  std::filesystem::path path;
};

// Runs build/wv with the arguments, in directory (its current directory);
// eventsText, when not empty, is written to a file and passed as --events.
WvRun RunWv(const ScratchDirectory& directory, const std::vector<std::string>& arguments,
            const std::string& eventsText = "");

// A state file written by a `state` line, as name -> raw JSON value.
std::string StateValue(const std::string& stateJson, const std::string& name);

}  // namespace wv::testing
