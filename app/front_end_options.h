// Options of the front ends and the machine, taken out of the command line
// before the editor sees it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "store/undo_history.h"

namespace wv {

struct FrontEndOptions {
  bool headless = false;
  bool squarePixels = false;  // window: show screen pixels square instead of at 4:3
  std::string events, screenshot, audioOut, deviceLog, audioIn;
  std::string keyLog;  // window: every key code and button change handed to the machine
  bool listAudioDevices = false;
  std::string audioDevice, captureDevice;  // window: sound devices by name instead of the system's
  MachineSettings machine;
  uint32_t undoMegabytes = kDefaultUndoMegabytes;  // the editor's undo history
  std::vector<std::string> editorArguments;        // after argv[0]
  std::string error;                               // a bad option, for standard error
};

FrontEndOptions ParseFrontEndOptions(int argc, const char* const* argv);

}  // namespace wv
