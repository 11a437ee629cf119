// Runs the real wv binary, headless, on an events script in a scratch
// directory, for end-to-end tests.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "testing/scratch_directory.h"

namespace wv::testing {

struct WvRun {
  int exitStatus = -1;
  std::string standardOutput;
  std::string standardError;
};

// How build/wv is started beside its arguments.
struct WvStart {
  bool headless = true;       // --headless first
  std::string standardInput;  // else it reads /dev/null
  std::string inputCommand;   // a shell command whose output is standard input instead
  std::string environment;    // "NAME=value ..." for the program (WV is unset otherwise)
  std::string limits;         // prlimit options it runs under: "--as=BYTES", "--fsize=BYTES", ...
};

// Runs build/wv with the arguments, in directory (its current directory);
// eventsText, when not empty, is written to a file and passed as --events.
WvRun RunWv(const ScratchDirectory& directory, const std::vector<std::string>& arguments,
            const std::string& eventsText = "", const WvStart& start = {});

// A state file written by a `state` line, as name -> raw JSON value.
std::string StateValue(const std::string& stateJson, const std::string& name);

}  // namespace wv::testing
