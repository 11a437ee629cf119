/*
 * Answers the DSP's ports as a small state machine: a written byte is a command, or the operand
 * the command before it asked for. Output bytes become a level in the mix and go to the log. An
 * input command leaves a sample waiting, flagged in the status port, until the data port is read.
 */
#include "machine/sound_blaster_dsp.h"

#include <cstdio>

namespace wv {

namespace {
constexpr uint8_t kBusyOrWaiting = 0x80;
constexpr uint8_t kSilence = 128;
}  // namespace

uint8_t SoundBlasterDsp::In(uint16_t port) {
  switch (port) {
    case kDspReadData:
      dataWaiting = false;
      return data;
    case kDspWrite:
      return 0;  // never busy
    case kDspReadStatus:
      return dataWaiting ? kBusyOrWaiting : 0;
    default:
      return kFloatingBus;
  }
}

void SoundBlasterDsp::Out(uint16_t port, uint8_t value) {
  if (port == kDspWrite) Write(value);
}

void SoundBlasterDsp::Write(uint8_t value) {
  switch (expects) {
    case Expects::DacByte:
      dac = value;
      // The byte is kept while the speaker is off, and is heard once the speaker is switched on.
      ShowDac();
      Log(value);
      expects = Expects::Command;
      return;
    case Expects::TimeConstant:
      timeConstant = value;
      expects = Expects::Command;
      return;
    case Expects::Command:
      Command(value);
      return;
  }
}

void SoundBlasterDsp::Command(uint8_t command) {
  switch (command) {
    case kDspDirectDac:
      expects = Expects::DacByte;
      break;
    case kDspSetTimeConstant:
      expects = Expects::TimeConstant;
      break;
    case kDspDirectAdc:
      // Sampled when the command arrives, not when the port is read; a sample still unread is
      // replaced.
      data = Sample();
      dataWaiting = true;
      break;
    case kDspSpeakerOn:
      speaker = true, ShowDac();
      break;
    case kDspSpeakerOff:
      speaker = false, ShowDac();
      if (input) input->Listen();
      break;
    default:
      break;  // commands the editor never sends
  }
}

uint8_t SoundBlasterDsp::Sample() {
  if (input) return input->Read(timer.Now());
  if (!warnedNoInput) std::fputs(kNoInputWarning, stderr);
  warnedNoInput = true;
  return kSilence;
}

}  // namespace wv
