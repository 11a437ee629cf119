// Stand-in for the Covox: a resistor ladder on the first printer port's
// data lines (378h), so the byte last written there is the level it holds.
#pragma once
#include <cstdint>

#include "machine/sound_device.h"

namespace wv {

constexpr uint16_t kPrinterDataPort = 0x378;

class CovoxDac : public SoundDevice {
 public:
  static constexpr PortRange kPorts{kPrinterDataPort, kPrinterDataPort};

  CovoxDac(const ProgrammableTimer& timer, AudioRenderer& mix)
      : SoundDevice(timer, mix, AudioRenderer::kCovox) {}

  // The ladder only listens: nothing drives the lines back.
  uint8_t In(uint16_t) override { return kFloatingBus; }
  void Out(uint16_t, uint8_t value) override {
    SetLevel(DacLevel(value));
    Log(value);
  }
};

}  // namespace wv
