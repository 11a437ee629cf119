// A headless editor working in a fresh scratch directory, which is the
// process's current directory while the test runs.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "document/sample_store.h"
#include "tests/editor_fixture.h"
#include "tests/run_wv.h"

namespace wv::testing {

class InScratchDirectory : public ::testing::Test {
 protected:
  InScratchDirectory() : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.Path());
  }
  ~InScratchDirectory() override { std::filesystem::current_path(previous); }

  // Start-up with the given further arguments; its directory is the scratch one.
  void Start(const std::vector<std::string>& arguments = {}) {
    for (const std::string& a : arguments) wv.args.push_back(a);
    ASSERT_FALSE(wv.Start());
  }
  // Runs operation with the events queued; false when it waited for more
  // input than the events gave.
  template <class Operation>
  bool WithEvents(const std::string& events, Operation&& operation) {
    wv.Script(events);
    try {
      operation();
    } catch (const ScriptEnded&) {
      return false;
    }
    return true;
  }
  // The sample bytes from offset on, count of them.
  std::string StoreBytes(int32_t offset, int32_t count) {
    std::string bytes;
    for (int32_t i = 0; i < count; ++i) bytes += char(ReadByte(wv.ed.sample, offset + i));
    return bytes;
  }
  // Names in the scratch directory, sorted.
  std::vector<std::string> DirectoryNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDirectory dir;
  std::filesystem::path previous;
  HeadlessEditor wv;
};

}  // namespace wv::testing
