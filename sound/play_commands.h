// The play commands and the sound settings keys.
#pragma once
#include <cstdint>

#include "document/play_settings.h"
#include "machine/timer.h"
#include "ui/command_codes.h"

namespace wv {

struct Player;

constexpr uint16_t kSpeakerSpeed = 20224;  // the speaker's tick rate during a run

// 32 play display, 97 play area, 101 loop test, 119 play all.
void PlayCommand(Player& player, CommandCode code);
// '+', '-', '<', '>'.
void ChangeSpeed(Player& player, CommandCode code);
void ToggleLoop(Player& player);
// 'L': the sample's loop type, forward or ping-pong, said in a message that
// needs no key. It changes no byte and is no undo step.
void ToggleLoopType(Player& player);
void TogglePlayMode(Player& player);

// The handler kind that plays through OutputDevice.
int16_t OutputHandlerKind(OutputDeviceCode outputDevice);
// The timer divisor for a rate: its low 16 bits.
inline uint16_t DivisorFor(uint16_t speed) { return uint16_t(kTimerClockHz / speed); }

// The progress display of a run: the newest marker and the one before
// (-1 = none), and the last position the engine reported (start + q).
struct RunProgress {
  int32_t newest = -1, older = -1, last = -1;
};
// Polls the engine until the run is over, moving the markers over the
// waveform (kDeviceSpeakerQuiet draws none).
RunProgress FollowRun(Player& player, int32_t start);
// Erases the markers after the run: the newest, then the older.
void EraseMarkers(Player& player, const RunProgress& progress);
// The marker at position p toggles colour 14 in its column; off screen, and
// for -1, nothing.
void DrawMarker(Player& player, int32_t p);

}  // namespace wv
