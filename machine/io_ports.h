// The I/O ports the sound code reaches, as the IN and OUT instructions see
// them: the interrupt controller, the timer, port 61h, the printer port and
// the Sound Blaster DSP.
#pragma once
#include <cstdint>

#include "machine/sound_devices.h"
#include "machine/timer.h"

namespace wv {

// The port addresses, as the old PC has them.
constexpr uint16_t kInterruptControllerPort = 0x20;
constexpr uint16_t kTimerCounter0Port = 0x40;
constexpr uint16_t kTimerCounter2Port = 0x42;
constexpr uint16_t kTimerControlPort = 0x43;
constexpr uint16_t kSystemControlPort = 0x61;  // port 61h: speaker gate and data
constexpr uint16_t kDspReadData = 0x22A;
constexpr uint16_t kDspWrite = 0x22C;  // read: the write status
constexpr uint16_t kDspReadStatus = 0x22E;
constexpr uint16_t kPrinterDataPort = 0x378;

class IoPorts {
 public:
  IoPorts(ProgrammableTimer& timer, SoundDevices& sound) : timer(timer), sound(sound) {}

  void Out(uint16_t port, uint8_t value) {
    switch (port) {
      case kTimerCounter0Port:
        timer.WriteCounter(0, value);
        break;
      case kTimerCounter2Port:
        timer.WriteCounter(2, value);
        break;
      case kTimerControlPort:
        timer.WriteControl(value);
        break;
      case kSystemControlPort:
        timer.WritePort61(value);
        break;
      case kDspWrite:
        sound.WriteDsp(value);
        break;
      case kPrinterDataPort:
        sound.WritePrinterData(value);
        break;
      default:
        break;  // the end of interrupt: nothing to acknowledge here
    }
  }

  uint8_t In(uint16_t port) {
    switch (port) {
      case kSystemControlPort:
        return timer.ReadPort61();
      case kDspReadData:
        return sound.ReadDspData();
      case kDspWrite:
        return sound.ReadDspWriteStatus();
      case kDspReadStatus:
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
