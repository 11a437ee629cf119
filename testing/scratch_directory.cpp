#include "testing/scratch_directory.h"

#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace wv::testing {

namespace fs = std::filesystem;

namespace {
// The unsaved work of the runs tests end goes into a directory of the test
// process's own, not into the user's home; it goes when the process ends.
struct OwnStateHome {
  fs::path path = fs::temp_directory_path() / ("wv-state-" + std::to_string(getpid()));
  OwnStateHome() { setenv("XDG_STATE_HOME", path.c_str(), 1); }
  ~OwnStateHome() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
} ownStateHome;

// GoogleTest's own temporary files (a captured stream) go beside the scratch
// directories: it reads TEST_TMPDIR, and takes /tmp without it.
struct TestFrameworkTemporaries {
  TestFrameworkTemporaries() { setenv("TEST_TMPDIR", fs::temp_directory_path().c_str(), 0); }
} testFrameworkTemporaries;
}  // namespace

ScratchDirectory::ScratchDirectory(const std::string& prefix) {
  std::random_device seed;
  path = fs::temp_directory_path() / (prefix + std::to_string(getpid()) + "-" + std::to_string(seed()));
  fs::create_directories(path);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path, ignored);
}

void ScratchDirectory::WriteFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path / name, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + (path / name).string());
}

std::string ScratchDirectory::ReadFile(const std::string& name) const {
  std::ifstream in(path / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace wv::testing
