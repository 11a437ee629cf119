// Sound Blaster commands of the editor: speaker switch, input scope and
// digitizer, and the card access the handlers share.
#pragma once
#include <array>
#include <cstdint>

#include "platform/sound_blaster_dsp.h"

namespace wv {

struct Editor;

struct SoundBlasterState {
  std::array<uint8_t, 256> scopeTrace{};
  uint8_t scopeColumn = 0;
};

void SbSpeakerOn(Editor& ed);
void ShowScope(Editor& ed);  // command 'd'
void Digitize(Editor& ed);   // command '0'

// One command or data byte to the DSP, once it accepts a write.
void DspWrite(Editor& ed, uint8_t value);
// One sample from the card's converter in direct mode.
uint8_t AdcRead(Editor& ed);
// Programs the sampling time constant for the timer divisor.
void SetTimeConstant(Editor& ed, uint16_t divisor);
// The scope's part of installing its handler, and its work per tick.
void PrepareScope(Editor& ed);
void PlotScopeInput(Editor& ed);

}  // namespace wv
