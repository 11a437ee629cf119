// The I/O ports the sound code reaches, as the IN and OUT instructions see
// them: the interrupt controller, the timer, port 61h, the printer port and
// the Sound Blaster DSP.
#pragma once
#include <cstdint>

#include "platform/sound_devices.h"
#include "platform/timer.h"

namespace wv {

class IoPorts {
 public:
  IoPorts(ProgrammableTimer& timer, SoundDevices& sound) : timer(timer), sound(sound) {}

  void Out(uint16_t port, uint8_t value) {
    switch (port) {
      case 0x40:
        timer.WriteCounter(0, value);
        break;
      case 0x42:
        timer.WriteCounter(2, value);
        break;
      case 0x43:
        timer.WriteControl(value);
        break;
      case 0x61:
        timer.WritePort61(value);
        break;
      case 0x22C:
        sound.WriteDsp(value);
        break;
      case 0x378:
        sound.WritePrinterData(value);
        break;
      default:
        break;  // 20h end of interrupt: nothing to acknowledge here
    }
  }

  uint8_t In(uint16_t port) {
    switch (port) {
      case 0x61:
        return timer.ReadPort61();
      case 0x22A:
        return sound.ReadDspData();
      case 0x22C:
        return sound.ReadDspWriteStatus();
      case 0x22E:
        return sound.ReadDspReadStatus();
      default:
        return 0xFF;  // nothing answers
    }
  }

 private:
  ProgrammableTimer& timer;
  SoundDevices& sound;
};

}  // namespace wv
