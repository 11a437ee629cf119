#include "machine/machine.h"

namespace wv {

Machine::Machine(FrontEnd& frontEnd, const MachineSettings& settings)
    : frontEnd(frontEnd), expandedMemory(settings.emsKilobytes, settings.emsFrame) {
  mouse.installed = settings.mousePresent;
}

}  // namespace wv
