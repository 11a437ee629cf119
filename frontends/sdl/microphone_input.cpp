#include "frontends/sdl/microphone_input.h"

#include <cstdio>

#include "machine/sound_blaster_dsp.h"

namespace wv {

namespace {
constexpr uint8_t kSilence = 128;
}

void MicrophoneInput::Listen() {
  if (audio.OpenMicrophone()) clock.Listen();
}

uint8_t MicrophoneInput::Read(uint64_t periods) {
  if (!audio.MicrophoneOpen()) {
    if (!warned) std::fputs(kNoInputWarning, stderr);
    warned = true;
    return kSilence;
  }
  if (clock.Listening() && !audio.MicrophoneStarted()) clock.LeaveOut(audio.WaitForMicrophone());
  // Listening, emulated time keeps to the card's clock: no lead to make up.
  return audio.ReadMicrophone(periods, clock.Listening() ? 0 : clock.LeadMillis());
}

}  // namespace wv
