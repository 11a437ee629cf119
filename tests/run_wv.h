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

// Runs build/wv with the arguments, in directory (its current directory);
// eventsText, when not empty, is written to a file and passed as --events.
WvRun RunWv(const ScratchDirectory& directory, const std::vector<std::string>& arguments,
            const std::string& eventsText = "");

// A state file written by a `state` line, as name -> raw JSON value.
std::string StateValue(const std::string& stateJson, const std::string& name);

}  // namespace wv::testing
