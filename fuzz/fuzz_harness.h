// Shared by the fuzz targets: an editor on the headless machine in a
// scratch directory it cannot leave, and the bounds every run must keep.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frontends/headless/headless_front_end.h"
#include "frontends/program.h"
#include "testing/console.h"
#include "testing/editor_invariants.h"
#include "testing/scratch_directory.h"
#include "testing/test_machine.h"

namespace wv::fuzz {

struct ScriptEnded {};

// A directory of our own under the system's temporary directory, made the
// current one for the whole fuzzing process and removed at its exit.
inline const std::filesystem::path& FuzzDirectory() {
  static const testing::ScratchDirectory directory("wv-fuzz-");
  static const bool entered = [] {
    std::filesystem::current_path(directory.Path());
    setenv("SHELL", "/bin/true", 1);
    return true;
  }();
  (void)entered;
  return directory.Path();
}

// Prints go nowhere; the program cannot leave the fuzzing directory.
struct FuzzEditor : testing::DiscardedConsole, Program<HeadlessFrontEnd> {
  explicit FuzzEditor(std::vector<std::string> arguments = {},
                      const MachineSettings& settings = testing::StrictMachine())
      : Program(std::move(arguments), settings, console) {
    frontEnd.onScriptEnd = [] { throw ScriptEnded{}; };
    machine.dos.confinedTo = FuzzDirectory().string();
  }
};

// One started editor for every input of a target: starting up per input
// would be most of the run.
inline FuzzEditor& StartedEditor() {
  static FuzzEditor* editor = [] {
    auto* e = new FuzzEditor();
    if (e->StartUp()) std::abort();
    return e;
  }();
  return *editor;
}

// Stops the fuzzer with the broken bound, so the input is kept as a crash.
inline void RequireInvariants(const Editor& ed, const char* after) {
  const std::string broken = testing::BrokenInvariants(ed);
  if (broken.empty()) return;
  std::fprintf(stderr, "broken after %s: %s\n", after, broken.c_str());
  std::abort();
}

}  // namespace wv::fuzz
