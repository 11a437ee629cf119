// Stand-in for the PC speaker: timer channel 2's output drives the cone
// through the system control port 61h, whose bit 0 gates the channel and
// bit 1 lets its output through. With both bits on the cone is low while a
// loaded count runs down and high after; otherwise it rests low.
#pragma once
#include <cstdint>
#include <limits>

#include "machine/sound_device.h"

namespace wv {

constexpr uint16_t kSystemControlPort = 0x61;

class PcSpeaker : public SoundDevice {
 public:
  static constexpr PortRange kPorts{kSystemControlPort, kSystemControlPort};

  PcSpeaker(ProgrammableTimer& timer, AudioRenderer& mix);

  uint8_t In(uint16_t) override { return systemControl; }
  void Out(uint16_t port, uint8_t value) override;

  // Applies channel 2's rise when it falls due by `periods`: the mix is
  // right up to there.
  void RiseBy(uint64_t periods);

 private:
  static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

  void Loaded(uint32_t count, bool lowByteOnly);
  float Level() const;

  uint8_t systemControl = 0;
  bool channel2High = true;
  uint64_t channel2RisesAt = kNever;
};

}  // namespace wv
