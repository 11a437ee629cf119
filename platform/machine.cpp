/*
 * Applies the settings to the devices; on exit it runs the shutDown hook before flushing stdio and
 * ending the process.
 */
#include "platform/machine.h"

#include <cstdlib>

namespace wv {

Machine::Machine(FrontEnd& frontEnd, const MachineSettings& settings)
    : frontEnd(frontEnd), expandedMemory(settings.emsKilobytes, settings.emsFrame) {
  mouse.installed = settings.mousePresent;
}

void Machine::ShutDownAndExit(int status) {
  if (shutDown) shutDown();
  std::fflush(nullptr);
  std::exit(status);
}

}  // namespace wv
