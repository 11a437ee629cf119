#include "shell/desktop_input.h"

#include "shell/editor.h"
#include "ui/input.h"

namespace wv {

namespace {

// Closing the window quits as Q does, asking what Q asks.
constexpr BiosKey kQuitKey{'Q', 0x10};

// The window is named after the file, without the directories before it.
std::string DocumentName(const std::string& fileName) { return fileName.substr(fileName.rfind('/') + 1); }

}  // namespace

CommandCode WaitMainLoopEvent(Editor& ed) {
  Desktop& desktop = ed.machine.desktop;
  desktop.ShowDocument({DocumentName(ed.sample.FileName), SampleChanged(ed.undo)});
  desktop.Accept({{0, kFileDroppedScan}, {0, kWheelInScan}, {0, kWheelOutScan}, kQuitKey});
  const CommandCode code = WaitEvent(ed.ui);
  desktop.Refuse();
  return code;
}

}  // namespace wv
