// Sound Blaster commands of the editor: speaker switch, input scope and
// digitizer.
#pragma once
#include <array>
#include <cstdint>

namespace wv {

struct Editor;

struct SoundBlasterState {
  std::array<uint8_t, 256> scopeTrace{};
  uint8_t scopeColumn = 0;
};

void SbSpeakerOn(Editor& ed);
void ShowScope(Editor& ed);  // command 'd'
void Digitize(Editor& ed);   // command '0'

}  // namespace wv
