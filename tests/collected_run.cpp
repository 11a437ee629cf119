/*
 * Saves a program run's files, arguments and streams under a directory named by an environment
 * variable, and does nothing when that is unset. TakeFiles makes the run's item on its first call
 * and copies the temporary directories it finds; Finish writes the rest, and only if an item was
 * made. A directory's position in the copied list is also its folder's number under files, so that
 * list may only grow at its end.
 */
#include "tests/collected_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace wv::testing {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCollectionVariable = "WV_COLLECT_SCRIPTS";
// What ends a directory's name where a command line or a script names it.
constexpr const char* kNameEnds = "/ \t\n'\"";

// A quote inside closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void Write(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Every part ends in a zero byte, the last too, so empty parts and parts with newlines stay
// distinct.
std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out.append(p).push_back('\0');
  return out;
}

// A trailing slash, as in /tmp/, leaves an empty last name; the parent path drops it, so callers
// can add their own slash.
fs::path TemporaryRoot() {
  const fs::path temporary = fs::temp_directory_path().lexically_normal();
  return temporary.has_filename() ? temporary : temporary.parent_path();
}

// The directory right under the temporary one that holds `path`, if any.
fs::path TemporaryDirectoryHolding(const fs::path& path) {
  const fs::path relative = path.lexically_normal().lexically_relative(TemporaryRoot());
  // The temporary directory itself gives "." and a path outside it "..": neither lies in a
  // directory to copy.
  if (relative.empty() || *relative.begin() == ".." || *relative.begin() == ".") return {};
  return TemporaryRoot() / *relative.begin();
}

// The directories right under the temporary one that `text` names.
std::vector<fs::path> TemporaryDirectoriesNamed(const std::string& text) {
  const std::string prefix = TemporaryRoot().string() + "/";
  std::vector<fs::path> named;
  for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
    const size_t begin = at + prefix.size();
    const std::string name = text.substr(begin, text.find_first_of(kNameEnds, begin) - begin);
    std::error_code error;
    if (!name.empty() && fs::is_directory(TemporaryRoot() / name, error))
      named.push_back(TemporaryRoot() / name);
  }
  return named;
}

std::string TestName() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return test ? std::string(test->test_suite_name()) + "." + test->name() : "(outside a test)";
}

}  // namespace

CollectedRun::CollectedRun() {
  // An empty value counts as unset. The path is made absolute so that a later change of working
  // directory does not move the collection.
  if (const char* collection = std::getenv(kCollectionVariable); collection && *collection)
    root = fs::absolute(collection).lexically_normal();
}

void CollectedRun::TakeFiles(const fs::path& working, const std::string& text) {
  if (root.empty()) return;
  if (item.empty()) {
    static int runs = 0;
    // The process id separates test processes sharing a collection, the counter the runs within
    // one process.
    item = root / (std::to_string(getpid()) + "-" + std::to_string(runs++));
    fs::create_directories(item / "files");
    workingDirectory = fs::absolute(working).lexically_normal();
  }
  std::vector<fs::path> seen = TemporaryDirectoriesNamed(text);
  if (const fs::path holding = TemporaryDirectoryHolding(workingDirectory); !holding.empty())
    seen.push_back(holding);
  for (const fs::path& directory : seen) {
    // The collection's own directories are none of the run's.
    const fs::path inside = root.lexically_relative(directory);
    // Without a leading ".." the root lies inside this directory, and copying it would copy the
    // collection into itself.
    if (!inside.empty() && *inside.begin() != "..") continue;
    const auto at = std::find(copied.begin(), copied.end(), directory);
    if (at == copied.end()) {
      copied.push_back(directory);
      Copy(directory, copied.size() - 1, false);
    } else if (!sealed) {
      // Seen again, a directory gains only files that are new; those already copied keep their
      // earlier contents. Sealing stops this, but not the first copy of another directory.
      Copy(directory, size_t(at - copied.begin()), true);
    }
  }
}

void CollectedRun::Copy(const fs::path& from, size_t index, bool keepExisting) const {
  const fs::path to = item / "files" / std::to_string(index);
  fs::create_directories(to);
  // cp keeps what a test may have made: modes, links, hard links, fifos.
  const std::string command = std::string("cp -a") + (keepExisting ? "n " : " ") +
                              Quoted((from / ".").string()) + " " + Quoted(to.string()) + " 2>/dev/null";
  // A repeated copy fails silently, as cp may return failure merely for files it skipped.
  if (std::system(command.c_str()) != 0 && !keepExisting)
    std::fprintf(stderr, "wv: could not collect all of %s\n", from.c_str());
}

void CollectedRun::Finish(const std::vector<std::string>& arguments, const CollectedStart& start,
                          const std::string& events) {
  if (item.empty()) return;
  Write(item / "argv", Joined(arguments));
  Write(item / "environment", start.environment);
  Write(item / "stdin", start.standardInput);
  Write(item / "stdout", start.standardOutput);
  Write(item / "stderr", start.standardError);
  Write(item / "events", events);
  Write(item / "cwd", workingDirectory.string());
  std::vector<std::string> originals;
  for (const fs::path& directory : copied) originals.push_back(directory.string());
  Write(item / "dirs", Joined(originals));
  // Last: an item with its test named is whole.
  Write(item / "test", TestName());
}

}  // namespace wv::testing
