// Options of the front ends and the machine, taken out of the command line
// before the editor sees it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/undo_history.h"
#include "machine/machine.h"

namespace wv {

struct FrontEndOptions {
  bool headless = false;
  bool squarePixels = false;  // window: show screen pixels square instead of at 4:3
  uint32_t windowScale = 0;   // window: first size N times 640x480; 0 as the display has room
  bool quiet = false;         // no start-up lines on standard output
  bool help = false, version = false;
  std::string events, screenshot, audioOut, deviceLog, audioIn;
  std::string keyLog;  // window: every key code and button change handed to the machine
  bool listAudioDevices = false;
  std::string audioDevice, captureDevice;  // window: sound devices by name instead of the system's
  MachineSettings machine;
  uint32_t undoMegabytes = kDefaultUndoMegabytes;  // the editor's undo history
  std::vector<std::string> editorArguments;        // after argv[0]
  std::string error;                               // a bad option, for standard error
};

// The command line after argv[0], with the words of `environment` (the WV
// variable's value, or null) in front, as if typed first.
std::vector<std::string> ArgumentsWithDefaults(const char* environment, int argc, const char* const* argv);

FrontEndOptions ParseFrontEndOptions(const std::vector<std::string>& arguments);

// What wv --help and wv --version print.
std::string HelpText();
extern const char* const kVersionText;

}  // namespace wv
