#include "machine/sound_devices.h"

#include <cstdio>

namespace wv {

namespace {
constexpr float kSpeakerHigh = 0.5f, kSpeakerLow = -0.5f;
float DacLevel(uint8_t value) { return (int(value) - 128) / 128.0f; }
}  // namespace

SoundDevices::SoundDevices(ProgrammableTimer& timer) : timer(timer) {
  timer.onChannel2Load = [this](uint32_t count, bool lowByteOnly) { SpeakerLoad(count, lowByteOnly); };
  timer.onPort61 = [this] { SpeakerSwitched(); };
}

void SoundDevices::WritePrinterData(uint8_t value) {
  renderer.SetLevel(AudioRenderer::kCovox, timer.Now(), DacLevel(value));
  if (deviceLog) deviceLog(value);
}

void SoundDevices::WriteDsp(uint8_t value) {
  switch (expects) {
    case DspExpects::DacByte:
      dac = value;
      SbLevel();
      if (deviceLog) deviceLog(value);
      expects = DspExpects::Command;
      return;
    case DspExpects::TimeConstant:
      timeConstant = value;
      expects = DspExpects::Command;
      return;
    case DspExpects::Command:
      break;
  }
  switch (value) {
    case 0x10:
      expects = DspExpects::DacByte;
      break;
    case 0x40:
      expects = DspExpects::TimeConstant;
      break;
    case 0x20:
      if (input) {
        data = input(timer.Now());
      } else {
        data = 128;
        if (!warnedNoInput) std::fputs(kNoInputWarning, stderr);
        warnedNoInput = true;
      }
      dataWaiting = true;
      break;
    case 0xD1:
      sbSpeaker = true, SbLevel();
      break;
    case 0xD3:
      sbSpeaker = false, SbLevel();
      if (listening) listening();
      break;
    default:
      break;  // commands the editor never sends
  }
}

uint8_t SoundDevices::ReadDspData() {
  dataWaiting = false;
  return data;
}

// The card's output amplifier is off with its speaker switch.
void SoundDevices::SbLevel() {
  renderer.SetLevel(AudioRenderer::kSbDac, timer.Now(), sbSpeaker ? DacLevel(dac) : 0.0f);
}

float SoundDevices::SpeakerLevel() const {
  // The speaker follows channel 2 only with the gate and data bits on.
  return (timer.ReadPort61() & 3) == 3 && channel2High ? kSpeakerHigh : kSpeakerLow;
}

void SoundDevices::SpeakerRiseBy(uint64_t periods) {
  if (channel2RisesAt > periods) return;
  channel2High = true;
  renderer.SetLevel(AudioRenderer::kSpeaker, channel2RisesAt, SpeakerLevel());
  channel2RisesAt = kNever;
}

void SoundDevices::SpeakerLoad(uint32_t count, bool lowByteOnly) {
  const uint64_t now = timer.Now();
  SpeakerRiseBy(now);
  channel2High = false;
  channel2RisesAt = now + count;
  renderer.SetLevel(AudioRenderer::kSpeaker, now, SpeakerLevel());
  if (lowByteOnly && deviceLog) deviceLog(uint8_t(count));
}

void SoundDevices::SpeakerSwitched() {
  SpeakerRiseBy(timer.Now());
  renderer.SetLevel(AudioRenderer::kSpeaker, timer.Now(), SpeakerLevel());
}

void SoundDevices::RenderUntil(uint64_t periods) {
  SpeakerRiseBy(periods);
  renderer.RenderUntil(periods);
}

void SoundDevices::RenderTail(uint64_t periods) {
  constexpr uint64_t kStep = kTimerClockHz / 100, kLongest = kTimerClockHz;
  RenderUntil(periods);
  for (uint64_t end = periods + kLongest; renderer.IsOpen() && !renderer.Settled() && periods < end;)
    RenderUntil(periods += kStep);
}

}  // namespace wv
