// Stand-in for the Sound Blaster's DSP at base 220h in direct mode: a byte
// to the DAC, a sample from the ADC, the speaker switch (the output
// amplifier) and the time constant.
#pragma once
#include <cstdint>

#include "machine/sound_device.h"
#include "machine/sound_input.h"

namespace wv {

constexpr uint16_t kSoundBlasterBase = 0x220;
// 22Ah read data; 22Ch write a command or data (read: bit 7 busy); 22Eh
// read status (bit 7: a byte waits at 22Ah).
constexpr uint16_t kDspReadData = kSoundBlasterBase + 0xA;
constexpr uint16_t kDspWrite = kSoundBlasterBase + 0xC;
constexpr uint16_t kDspReadStatus = kSoundBlasterBase + 0xE;

// The direct-mode commands.
enum DspCommand : uint8_t {
  kDspDirectDac = 0x10,  // the next byte goes straight to the converter
  kDspDirectAdc = 0x20,  // one sample from the converter
  kDspSetTimeConstant = 0x40,
  kDspSpeakerOn = 0xD1,
  kDspSpeakerOff = 0xD3,
};

constexpr const char* kNoInputWarning = "wv: no sound input; the Sound Blaster hears silence\n";

class SoundBlasterDsp : public SoundDevice {
 public:
  static constexpr PortRange kPorts{kSoundBlasterBase, kSoundBlasterBase + 0xF};

  SoundBlasterDsp(const ProgrammableTimer& timer, AudioRenderer& mix)
      : SoundDevice(timer, mix, AudioRenderer::kSbDac) {}

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  // What the ADC hears. Without an input it hears silence, and says so once.
  void ConnectInput(SoundInput& source) { input = &source; }
  bool HasInput() const { return input != nullptr; }

  bool SpeakerIsOn() const { return speaker; }
  uint8_t TimeConstant() const { return timeConstant; }

 private:
  enum class Expects { Command, DacByte, TimeConstant };

  void Write(uint8_t value);
  void Command(uint8_t command);
  uint8_t Sample();
  // The output amplifier is off with the speaker switch.
  void ShowDac() { SetLevel(speaker ? DacLevel(dac) : 0.0f); }

  SoundInput* input = nullptr;
  Expects expects = Expects::Command;
  bool speaker = false;
  bool dataWaiting = false;
  bool warnedNoInput = false;
  uint8_t dac = 128, data = 128, timeConstant = 0;
};

}  // namespace wv
