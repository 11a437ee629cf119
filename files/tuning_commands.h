// Pitch (P) and Tune to a note (T): the fundamental of the marked area, or of
// the whole sample, named as a note; and the whole sample resampled so that
// it plays as another note at the same Speed.
#pragma once

namespace wv {

struct FileParts;

// Shows the pitch, or that there is none, until a key.
void ShowPitch(FileParts& files);

// Prompts for a note and resamples the whole sample so that, played at
// Speed, the pitch ShowPitch finds becomes that note, as one undo step; ESC
// or a name that is no note changes nothing, and no pitch or no room for the
// result is refused with a message.
void TuneToNote(FileParts& files);

}  // namespace wv
