// Options of the front ends and the machine, taken out of the command line
// before the editor sees it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace wv {

struct FrontEndOptions {
  bool headless = false;
  std::string events, screenshot, audioOut, deviceLog, audioIn;
  MachineSettings machine;
  std::vector<std::string> editorArguments;  // argv[0] first
  std::string error;                         // a bad option, for standard error
};

FrontEndOptions ParseFrontEndOptions(int argc, const char* const* argv);

}  // namespace wv
