// Sound files of today's formats (WAV, AIFF, 8SVX, FLAC, Ogg, MP3 and all
// else libsndfile opens): decoded into sample bytes, and sample bytes
// encoded into them, with the rate in the header.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/loop_chunks.h"

namespace wv {

struct FileParts;

// The highest rate the editor plays; faster files are halved down to it.
constexpr int32_t kHighestRate = 60000;

struct DecodedSound {
  std::vector<uint8_t> bytes;  // at most the room that was asked for
  int32_t rate = 0;            // the rate of bytes
  bool cutShort = false;       // the converted sound did not fit the room
  SoundLoop loop;              // the file's sustain loop at the rate of bytes, not clamped into them
};

enum class DecodeOutcome {
  NotSound,  // names no sound container, and libsndfile does not take it: it is read as raw bytes
  Decoded,
  Failed,  // a sound file that could not be decoded whole
};

// Decodes the open file (named name, read from its start) into at most room
// bytes. At targetRate 0 the file keeps its rate, halved while above the
// highest; else the sound is brought to targetRate. dither adds TPDF dither
// before each value is rounded to a byte, where the conversion rounds.
DecodeOutcome DecodeSoundFile(std::FILE* file, const std::string& name, int32_t room, int32_t targetRate,
                              bool dither, DecodedSound& sound);

// The formats a save can write, chosen by the name's extension.
enum class SoundFormat { Headerless, Wave, Aiff, Svx, Voice, Flac };
SoundFormat FormatForName(const std::string& name);

// The whole file that holds the store's bytes [begin, end) in format (not
// Headerless) at rate, with loop (offsets from begin) as its one sustain
// loop where the format has loops, ping-pong where it has that too; empty
// when it cannot be encoded.
std::vector<uint8_t> EncodeSoundFile(FileParts& files, int32_t begin, int32_t end, SoundFormat format,
                                     uint16_t rate, SoundLoop loop = {});

}  // namespace wv
