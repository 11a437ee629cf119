// The Sound Blaster's input in the window: the microphone, read on the card
// clock's time. A recording's first read waits for the microphone's first
// sound, and that wait is left out of emulated time.
#pragma once
#include <cstdint>

#include "frontends/sdl/card_clock.h"
#include "frontends/sdl/sdl_audio.h"
#include "machine/sound_input.h"

namespace wv {

class MicrophoneInput : public SoundInput {
 public:
  MicrophoneInput(SdlAudio& audio, CardClock& clock) : audio(audio), clock(clock) {}
  MicrophoneInput(const MicrophoneInput&) = delete;
  MicrophoneInput& operator=(const MicrophoneInput&) = delete;

  uint8_t Read(uint64_t periods) override;
  void Listen() override;

 private:
  SdlAudio& audio;
  CardClock& clock;
  bool warned = false;
};

}  // namespace wv
