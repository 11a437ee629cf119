// What libsndfile leaves to us in IFF files: AIFF's MARK and INST (it reads
// them, all but a ping-pong loop's play mode, but does not write them) and
// its frame count, and 8SVX's VHDR (its one-shot and repeat lengths, its
// volume) and BODY's pad byte.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "document/loop_type.h"
#include "files/file_image.h"

namespace wv {

// A loop in sample offsets, [begin, end); -1, -1 for none.
struct SoundLoop {
  int32_t begin = -1, end = -1;
  LoopType type = LoopType::Forward;
  bool Present() const { return begin >= 0; }
};

// Adds to an AIFF file two markers at the loop's ends and an INST
// chunk whose sustain loop runs between them, forward or forward-backward.
void InsertAiffLoop(FileImage& file, SoundLoop loop);
// libsndfile counts the pad byte after an odd number of 8-bit frames as one
// more frame: COMM and SSND are set to the frames there are, the pad kept.
void CountAiffFrames(FileImage& file, uint32_t frames);
// libsndfile writes an 8SVX file's volume as 0xFF (near silence to a player
// that scales by it) and an odd BODY without its pad byte: the volume
// becomes Unity, the pad byte is added (counted in FORM, not in BODY), and
// a present loop sets the one-shot part to its begin and the repeat part to
// the loop (which 8SVX can only play forward). False when the file has no
// VHDR or BODY.
bool FinishSvxFile(FileImage& file, SoundLoop loop);

// The type of an AIFF file's sustain loop, from its INST chunk's play mode,
// read without moving the stream: libsndfile takes forward-backward (2) for
// forward. Forward when there is no INST chunk.
LoopType ReadAiffLoopType(std::FILE* file);

// What an 8SVX file's header says, read without moving the stream.
struct SvxHeader {
  SoundLoop loop;          // the repeat part, when there is one
  int64_t bodyBytes = -1;  // the BODY chunk's size, -1 when none was found
};
SvxHeader ReadSvxHeader(std::FILE* file);

}  // namespace wv
