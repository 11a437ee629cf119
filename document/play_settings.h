// How the sample is played: the device the sound goes to and whether a run
// loops. The panel shows them; the sound commands change them.
#pragma once
#include <cstdint>

namespace wv {

// The devices OutputDevice chooses from, in the order the SET menu steps.
enum OutputDeviceCode : int16_t {
  kDeviceCovox = 0,         // a converter on the first printer port
  kDeviceSpeaker = 1,       // the PC speaker
  kDeviceSpeakerQuiet = 2,  // the PC speaker, with no progress drawn
  kDeviceSoundBlaster = 3,
};

struct PlaySettings {
  int16_t Loop = 0;
  OutputDeviceCode OutputDevice = kDeviceCovox;
};

}  // namespace wv
