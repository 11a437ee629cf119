// Shared by the fuzz targets: an editor on the headless machine in a
// scratch directory it cannot leave, and the bounds every run must keep.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontends/headless/headless_front_end.h"
#include "shell/editor.h"
#include "shell/startup.h"
#include "tests/editor_invariants.h"
#include "tests/test_machine.h"

namespace wv::fuzz {

struct ScriptEnded {};

// A directory of our own under the system's temporary directory, made the
// current one for the whole fuzzing process.
inline const std::filesystem::path& FuzzDirectory() {
  static const std::filesystem::path directory = [] {
    auto path = std::filesystem::temp_directory_path() / ("wv-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    std::filesystem::current_path(path);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
      std::filesystem::remove_all(FuzzDirectory(), ignored);
    });
    setenv("SHELL", "/bin/true", 1);
    return path;
  }();
  return directory;
}

struct FuzzEditor {
  explicit FuzzEditor(const MachineSettings& settings = testing::StrictMachine())
      : machine(frontEnd, settings) {
    frontEnd.Attach(machine);
    frontEnd.onScriptEnd = [] { throw ScriptEnded{}; };
    machine.dos.standardOutput = console;
    machine.dos.confinedTo = FuzzDirectory().string();
  }
  ~FuzzEditor() { std::fclose(console); }
  std::optional<int> Start(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv = {"wv"};
    for (const auto& a : arguments) argv.push_back(a.c_str());
    return StartUp(ed, int(argv.size()), argv.data());
  }

  std::FILE* console = std::fopen("/dev/null", "w");
  HeadlessFrontEnd frontEnd;
  Machine machine;
  Editor ed{machine};
};

// Stops the fuzzer with the broken bound, so the input is kept as a crash.
inline void RequireInvariants(const Editor& ed, const char* after) {
  const std::string broken = testing::BrokenInvariants(ed);
  if (broken.empty()) return;
  std::fprintf(stderr, "broken after %s: %s\n", after, broken.c_str());
  std::abort();
}

}  // namespace wv::fuzz
