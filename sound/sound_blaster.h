// Sound Blaster commands of the editor: speaker switch, input scope and
// digitizer, and the card access the handlers share.
#pragma once
#include <array>
#include <cstdint>

#include "machine/sound_blaster_dsp.h"

namespace wv {

struct Player;

struct SoundBlasterState {
  std::array<uint8_t, 256> scopeTrace{};
  uint8_t scopeColumn = 0;
};

void SbSpeakerOn(Player& player);
void ShowScope(Player& player);  // command 'd'
void Digitize(Player& player);   // command '0'

// One command or data byte to the DSP, once it accepts a write.
void DspWrite(Player& player, uint8_t value);
// One sample from the card's converter in direct mode.
uint8_t AdcRead(Player& player);
// Programs the sampling time constant for the timer divisor.
void SetTimeConstant(Player& player, uint16_t divisor);
// The scope's part of installing its handler, and its work per tick.
void PrepareScope(Player& player);
void PlotScopeInput(Player& player);

}  // namespace wv
