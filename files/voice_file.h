// Creative Voice Files: the rate rule the seed's reading and libsndfile's
// writing share, and libsndfile's file made into the one players expect.
#pragma once
#include <cstdint>
#include <vector>

#include "files/file_image.h"

namespace wv {

// The blocks that hold sound: type 1 with a time constant, type 9 (of
// version 1.20) with the rate itself.
constexpr uint8_t kVoiceSoundBlock = 1, kVoiceNewSoundBlock = 9;
// A type-1 block's rate is kVoiceClock / (kVoiceTimeConstantBase - its
// time constant byte).
constexpr int32_t kVoiceClock = 1000000;
constexpr int32_t kVoiceTimeConstantBase = 256;

// libsndfile's voice file of 8-bit mono sound at rate, as version 1.10 with
// its one type-1 block; where the time constant 256 - 1000000 div rate does
// not fit its byte (below 3892 Hz), as version 1.20 whose one type-9 block
// carries the rate itself.
void FinishVoiceFile(FileImage& file, uint16_t rate);

}  // namespace wv
