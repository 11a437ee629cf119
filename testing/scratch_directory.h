// A fresh directory under the system's temporary directory, removed with it.
#pragma once
#include <filesystem>
#include <string>

namespace wv::testing {

class ScratchDirectory {
 public:
  // The name begins with prefix; the process and a random number follow.
  explicit ScratchDirectory(const std::string& prefix = "wv-test-");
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

}  // namespace wv::testing
