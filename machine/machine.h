// The old PC as the editor sees it: one object holding every stand-in device.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "host/front_end.h"
#include "host/time_base.h"
#include "machine/conventional_memory.h"
#include "machine/desktop.h"
#include "machine/dos_services.h"
#include "machine/expanded_memory.h"
#include "machine/graphics_library.h"
#include "machine/io_ports.h"
#include "machine/keyboard_buffer.h"
#include "machine/mouse_driver.h"
#include "machine/sound_devices.h"
#include "machine/timer.h"
#include "machine/video_adapter.h"

namespace wv {

struct MachineSettings {
  uint32_t emsKilobytes = 16384;  // enough for the store's 255-page limit
  bool mousePresent = true;
  // The program runs on the pointer frame; tests run on the strict one, which
  // keeps every page but the mapped one out of reach.
  EmsFrame emsFrame = EmsFrame::kPointer;
};

class Machine {
 public:
  Machine(FrontEnd& frontEnd, const MachineSettings& settings = {});

  FrontEnd& frontEnd;
  VideoAdapter video;
  GraphicsLibrary graphics{video};
  KeyboardBuffer keyboard{frontEnd};
  MouseDriver mouse;
  Desktop desktop{keyboard, mouse};
  ConventionalMemory conventionalMemory;
  ExpandedMemory expandedMemory;
  DosServices dos;

  ProgrammableTimer timer;
  SoundDevices sound{timer};
  IoPorts ports;
  // When the sound is heard: by the front end's time base, or by one a test
  // puts in its place.
  TimeBase* timeBase;

  // Catches emulated time up to `periods` of the timer clock: every tick
  // due runs in order, then the sound is rendered up to that moment. Front
  // ends call it at their poll points.
  void CatchUp(uint64_t periods) {
    timer.RunUntil(periods);
    sound.RenderUntil(periods);
  }

  // Set by the program running on the machine: its values as one JSON object
  // (for scripted runs).
  std::function<std::string()> describeState;
};

}  // namespace wv
