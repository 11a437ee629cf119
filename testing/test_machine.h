// The machine every test, storm and fuzz target runs on: the strict EMS
// frame, where a stray access to a page that is not mapped shows.
#pragma once
#include "machine/machine.h"

namespace wv::testing {

inline MachineSettings StrictMachine(MachineSettings settings = {}) {
  settings.emsFrame = EmsFrame::kStrict;
  return settings;
}

}  // namespace wv::testing
