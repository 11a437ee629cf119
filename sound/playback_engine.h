// The timer-driven playback engine: one handler per tick moves a sample byte
// between the store and a sound device.
#pragma once
#include <array>
#include <cstdint>

namespace wv {

struct Editor;

enum HandlerKind : int16_t {
  HandlerCovox = 0,
  HandlerSpeaker = 1,
  HandlerSbDac = 3,
  HandlerSbAdc = 5,
  HandlerScope = 10,
};

enum PlayMode : int16_t { PlayOnce = 0, PlayLoop = 1, PlayLoopTest = 2 };

struct PlaybackEngine {
  int16_t curPage = 0;
  uint16_t curOffset = 0;
  int16_t restartPage = 0;
  uint16_t restartOffset = 0;
  int32_t passLength = 0;
  int32_t remaining = 0;
  int16_t mode = PlayOnce;
  uint8_t activeFlag = 0;
  uint8_t armedFlag = 0;
  int16_t keyFlag = 0;
  uint8_t sbTimeConstantFlag = 0;
  uint16_t stepWhole = 0, stepFraction = 0, fractionAcc = 0;
};

void InstallHandler(Editor& ed, int16_t kind);
void StartOutput(Editor& ed, int16_t page, uint16_t offset, uint16_t divisor, int32_t length, int16_t mode);
int32_t PlayPosition(Editor& ed);
void RemoveHandler(Editor& ed);

}  // namespace wv
