// The timer-driven playback engine: one handler per tick moves a sample byte
// between the store and a sound device.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace wv {

struct Player;

enum HandlerKind : int16_t {
  HandlerCovox = 0,
  HandlerSpeaker = 1,
  HandlerSbDac = 3,
  HandlerSbAdc = 5,
  HandlerScope = 10,
};

enum PlayMode : int16_t { PlayOnce = 0, PlayLoop = 1, PlayLoopTest = 2 };

constexpr int32_t kLoopTestLeadIn = 20000;

// 50 minus 49 × s / 255 to the nearest integer: the speaker's low time in
// clock periods for sample s, so a louder sample is a shorter pulse.
constexpr std::array<uint8_t, 256> MakePulseTable() {
  std::array<uint8_t, 256> table{};
  for (int s = 0; s < 256; ++s) table[size_t(s)] = uint8_t(50 - (49 * s + 127) / 255);
  return table;
}

struct PlaybackEngine {
  int16_t curPage = 0;
  uint16_t curOffset = 0;
  int16_t restartPage = 0;
  uint16_t restartOffset = 0;
  int32_t passLength = 0;
  int32_t remaining = 0;
  int16_t mode = PlayOnce;
  // A looping run that turns at the region's ends, and whether it is on its
  // way back.
  bool pingPong = false, backward = false;
  uint8_t activeFlag = 0;
  uint8_t armedFlag = 0;
  bool keyFlag = false;
  uint8_t sbTimeConstantFlag = 0;
  uint16_t stepWhole = 0, stepFraction = 0, fractionAcc = 0;
  // The moment a once-pass ended by itself (the tick that played its last
  // byte): a card that plays behind still sounds the run until then.
  std::optional<uint64_t> passEndedAt;
  std::array<uint8_t, 256> pulseTable = MakePulseTable();

  int16_t installedKind = HandlerCovox;
  // The interrupt 8 and 9 vectors found at install, put back at removal.
  std::function<void()> savedTimerVector, savedKeyboardVector;
};

void InstallHandler(Player& player, int16_t kind);
// pingPong makes a looping mode play the region forward, then back, and so
// on; a run that plays once ignores it.
void StartOutput(Player& player, int16_t page, uint16_t offset, uint16_t divisor, int32_t length,
                 int16_t mode, bool pingPong = false);
int32_t PlayPosition(Player& player);
// Whether the run that ended by itself is still being heard: until the card
// has played up to its end, and unless the user stopped it meanwhile.
bool EndStillHeard(const Player& player);
void RemoveHandler(Player& player);

// A handler's step past n bytes: page switches at 64 KB boundaries and the
// end of a pass, which restarts at the region start and, unless looping,
// stops the engine. A ping-pong run turns instead: its forward pass plays
// the region up to its last byte, the pass back goes from the byte before
// that down to the one after the first, and the next forward pass starts at
// the first again, so each end byte is heard once per turn (a back-and-forth
// of a region of L bytes takes 2L - 2). A step that overshoots an end turns
// there, as a forward pass restarts at the region start.
void AdvancePosition(Player& player, uint16_t n);
// The byte at curPage/curOffset, through that page's base.
uint8_t* CurrentByte(Player& player);

}  // namespace wv
