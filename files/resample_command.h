// Resample to rate (S): the whole sample brought from Speed to a new rate;
// and the same conversion with Speed kept, which changes the sample's pitch.
#pragma once
#include <cstdint>

namespace wv {

struct FileParts;

constexpr int32_t kLowestResampleRate = 1000;

// Prompts for the rate and resamples; ESC, a rate out of range or a result
// that does not fit changes nothing.
void ResampleSample(FileParts& files);
enum class ResampleOutcome {
  Done,
  NoRoom,    // the result would not fit Edit Free: nothing changed
  Declined,  // too large to undo, and the user chose not to go on
};

// The whole sample from Speed to rate, marks, view and Pos scaled with it,
// as one step of the undo history.
ResampleOutcome ResampleTo(FileParts& files, int32_t rate);
// The same conversion, to factor times the length, with Speed kept: played
// as before, every pitch in it is factor times lower.
ResampleOutcome Stretch(FileParts& files, double factor);

}  // namespace wv
