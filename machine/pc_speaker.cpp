/*
 * Turns port writes and channel 2 loads into cone levels over emulated time. A load pulls the
 * output low and sets the moment of its rise; RiseBy puts that rise into the mix once time has
 * reached it.
 */
#include "machine/pc_speaker.h"

namespace wv {

namespace {
constexpr float kConeHigh = 0.5f, kConeLow = -0.5f;
constexpr uint8_t kGateAndData = 0x03;
}  // namespace

PcSpeaker::PcSpeaker(ProgrammableTimer& timer, AudioRenderer& mix)
    : SoundDevice(timer, mix, AudioRenderer::kSpeaker) {
  timer.onChannel2Load = [this](uint32_t count, bool lowByteOnly) { Loaded(count, lowByteOnly); };
}

void PcSpeaker::Out(uint16_t, uint8_t value) {
  systemControl = value;
  RiseBy(timer.Now());
  SetLevel(Level());
}

float PcSpeaker::Level() const {
  return (systemControl & kGateAndData) == kGateAndData && channel2High ? kConeHigh : kConeLow;
}

void PcSpeaker::RiseBy(uint64_t periods) {
  if (channel2RisesAt > periods) return;
  channel2High = true;
  SetLevel(channel2RisesAt, Level());
  channel2RisesAt = kNever;
}

void PcSpeaker::Loaded(uint32_t count, bool lowByteOnly) {
  const uint64_t now = timer.Now();
  RiseBy(now);
  channel2High = false;
  // Loaded with 50 at 1000, the output rises at 1050; another load before then replaces that rise.
  channel2RisesAt = now + count;
  SetLevel(now, Level());
  if (lowByteOnly) Log(uint8_t(count));
}

}  // namespace wv
