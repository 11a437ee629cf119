// Sound files of today's formats (WAV, AIFF, 8SVX, FLAC, Ogg, MP3 and all
// else libsndfile opens): decoded into the store's bytes, and the store's
// bytes encoded into them, with the rate in the header.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "files/loop_chunks.h"

namespace wv {

struct FileParts;
class ReplacementFile;

// The highest rate the editor plays; faster files are halved down to it.
constexpr int32_t kHighestRate = 60000;

struct DecodedSound {
  int32_t count = 0;      // the bytes stored, at most the room that was given
  int32_t rate = 0;       // their rate
  bool cutShort = false;  // the converted sound did not fit the room
  SoundLoop loop;         // the file's sustain loop at that rate, not clamped into the bytes
};

enum class DecodeOutcome {
  NotSound,  // names no sound container, and libsndfile does not take it: it is read as raw bytes
  Decoded,
  Failed,  // a sound file that could not be decoded whole: the store is as it was
};

// Decodes the open file (named name, read from its start) into the store's
// bytes from at on, at most room of them; the sample's values are left
// alone. At targetRate 0 the file keeps its rate, halved while above the
// highest; else the sound is brought to targetRate. dither adds TPDF
// dither before each value is rounded to a byte, where the conversion
// rounds.
DecodeOutcome DecodeSoundFile(std::FILE* file, const std::string& name, FileParts& files, int32_t at,
                              int32_t room, int32_t targetRate, bool dither, DecodedSound& sound);

// The formats a save can write, chosen by the name's extension.
enum class SoundFormat { Headerless, Wave, Aiff, Svx, Voice, Flac };
SoundFormat FormatForName(const std::string& name);

// Creates `file` as the new content of name and writes into it the store's
// bytes [begin, end) in format (not Headerless) at rate, with loop (offsets
// from begin) as its one sustain loop where the format has loops, ping-pong
// where it has that too: 0, or -1 when it cannot be encoded or written. The
// caller commits it.
int16_t WriteSoundFile(FileParts& files, ReplacementFile& file, const std::string& name, int32_t begin,
                       int32_t end, SoundFormat format, uint16_t rate, SoundLoop loop = {});

}  // namespace wv
