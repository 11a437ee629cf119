// What libsndfile leaves to us in IFF files: AIFF's MARK and INST (it reads
// them but does not write them) and its frame count, and 8SVX's VHDR (its
// one-shot and repeat lengths).
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

namespace wv {

// A loop in sample offsets, [begin, end); -1, -1 for none.
struct SoundLoop {
  int32_t begin = -1, end = -1;
  bool Present() const { return begin >= 0; }
};

// Adds to a whole AIFF file two markers at the loop's ends and an INST
// chunk whose sustain loop runs forward between them.
void InsertAiffLoop(std::vector<uint8_t>& file, SoundLoop loop);
// libsndfile counts the pad byte after an odd number of 8-bit frames as one
// more frame: COMM and SSND are set to the frames there are, the pad kept.
void CountAiffFrames(std::vector<uint8_t>& file, uint32_t frames);
// Sets an 8SVX file's one-shot part to the loop's begin and its repeat part
// to the loop; false when the file has no VHDR.
bool SetSvxLoop(std::vector<uint8_t>& file, SoundLoop loop);

// What an 8SVX file's header says, read from its start.
struct SvxHeader {
  SoundLoop loop;          // the repeat part, when there is one
  int64_t bodyBytes = -1;  // the BODY chunk's size, -1 when none was found
};
SvxHeader ReadSvxHeader(std::FILE* file);

}  // namespace wv
