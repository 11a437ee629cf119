// Sample files on disk: sound files of today's formats by their content,
// Creative Voice Files unwrapped, anything else as headerless bytes.
#pragma once
#include <cstdint>
#include <string>

#include "files/sound_file.h"

namespace wv {

struct FileParts;

// A load gives the file's rate to Speed; a merge brings the file to Speed.
enum class SampleReading { Load, Merge };

// Appends FileName at Edit Len; 0, or -1 when it cannot be opened or decoded
// (then nothing has changed).
int16_t ReadSampleFile(FileParts& files, SampleReading reading = SampleReading::Load);
int16_t WriteSampleFile(FileParts& files);  // the whole sample to FileName
int16_t WriteBlockFile(FileParts& files);   // the marked area to FileName

// Without a word on the screen: the store's bytes [begin, end) safely
// replace the file name in format at rate, with loop (offsets from begin)
// as its sustain loop; 0, or -1 when anything failed (then the old file is
// whole).
int16_t WriteStoreRange(FileParts& files, const std::string& name, int32_t begin, int32_t end,
                        SoundFormat format, uint16_t rate, SoundLoop loop = {});
// The whole sample as a WAV file at rate, the same way, its marked area as
// the loop as a save writes it.
int16_t WriteWaveFile(FileParts& files, const std::string& name, uint16_t rate);

}  // namespace wv
