#include "files/loop_chunks.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "files/sound_headers.h"

namespace wv {

namespace {

constexpr size_t kFormHeader = 12;  // "FORM", its size, the form type
constexpr size_t kChunkHeader = 8;  // the id and the size
constexpr uint16_t kLoopBeginMarker = 1, kLoopEndMarker = 2;
constexpr int8_t kBaseNote = 60;  // middle C: the sample plays at its own pitch
constexpr int8_t kHighestNote = 127, kLowestVelocity = 1, kHighestVelocity = 127;
// INST's play modes, and where the sustain loop's stands in the chunk.
constexpr uint16_t kForwardLoop = 1, kForwardBackwardLoop = 2;
constexpr size_t kInstSustainMode = 8;
// COMM: numChannels, then numSampleFrames; SSND: offset and block size
// before the sound.
constexpr size_t kCommFrames = 2, kSsndPrefix = 8;
// VHDR: oneShotHiSamples, repeatHiSamples, samplesPerHiCycle,
// samplesPerSec, ctOctave, sCompression, then the volume (fixed point,
// Unity 1.0).
constexpr size_t kVhdrOneShot = 0, kVhdrRepeat = 4, kVhdrVolume = 16, kVhdrSize = 20;
constexpr uint32_t kUnityVolume = 0x00010000;

void PutBigEndian(std::vector<uint8_t>& into, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) into.push_back(uint8_t(value >> (8 * i)));
}
void SetBigEndian(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * (3 - i)));
}
uint32_t BigEndian(const uint8_t* at) {
  return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

constexpr size_t kNoChunk = SIZE_MAX;

// Where the chunk named id begins in a whole IFF file, or kNoChunk.
size_t FindChunk(const std::vector<uint8_t>& file, const char* id) {
  for (size_t at = kFormHeader; at + kChunkHeader <= file.size();) {
    if (std::memcmp(file.data() + at, id, 4) == 0) return at;
    const uint32_t size = BigEndian(file.data() + at + 4);
    at += kChunkHeader + size + size % 2;
  }
  return kNoChunk;
}

void PutChunk(std::vector<uint8_t>& file, const char* id, const std::vector<uint8_t>& data) {
  file.insert(file.end(), id, id + 4);
  PutBigEndian(file, uint32_t(data.size()), 4);
  file.insert(file.end(), data.begin(), data.end());
  if (data.size() % 2) file.push_back(0);
}

}  // namespace

// Other readers (sox among them) take the sound chunk to the end of the
// file when it is the last: the loop's chunks go before it.
void InsertAiffLoop(std::vector<uint8_t>& file, SoundLoop loop) {
  std::vector<uint8_t> chunks, markers;
  PutBigEndian(markers, 2, 2);
  const std::pair<uint16_t, int32_t> ends[] = {{kLoopBeginMarker, loop.begin}, {kLoopEndMarker, loop.end}};
  for (const auto& [id, position] : ends) {
    PutBigEndian(markers, id, 2);
    PutBigEndian(markers, uint32_t(position), 4);
    PutBigEndian(markers, 0, 2);  // an empty name, padded to even length
  }
  PutChunk(chunks, "MARK", markers);
  std::vector<uint8_t> instrument = {
      uint8_t(kBaseNote), 0, 0, uint8_t(kHighestNote), uint8_t(kLowestVelocity), uint8_t(kHighestVelocity)};
  PutBigEndian(instrument, 0, 2);  // gain
  PutBigEndian(instrument, loop.type == LoopType::PingPong ? kForwardBackwardLoop : kForwardLoop, 2);
  PutBigEndian(instrument, kLoopBeginMarker, 2);
  PutBigEndian(instrument, kLoopEndMarker, 2);
  PutBigEndian(instrument, 0, 6);  // no release loop
  PutChunk(chunks, "INST", instrument);
  const size_t sound = FindChunk(file, "SSND");
  if (sound == kNoChunk) return;
  file.insert(file.begin() + std::ptrdiff_t(sound), chunks.begin(), chunks.end());
  SetBigEndian(file.data() + 4, uint32_t(file.size() - kChunkHeader));
}

void CountAiffFrames(std::vector<uint8_t>& file, uint32_t frames) {
  const size_t common = FindChunk(file, "COMM"), sound = FindChunk(file, "SSND");
  if (common == kNoChunk || sound == kNoChunk || common + kChunkHeader + kCommFrames + 4 > file.size())
    return;
  SetBigEndian(file.data() + common + kChunkHeader + kCommFrames, frames);
  SetBigEndian(file.data() + sound + 4, uint32_t(kSsndPrefix + frames));
}

bool FinishSvxFile(std::vector<uint8_t>& file, SoundLoop loop) {
  const size_t at = FindChunk(file, "VHDR"), body = FindChunk(file, "BODY");
  if (at == kNoChunk || body == kNoChunk || BigEndian(file.data() + at + 4) < kVhdrSize ||
      at + kChunkHeader + kVhdrSize > file.size())
    return false;
  uint8_t* header = file.data() + at + kChunkHeader;
  SetBigEndian(header + kVhdrVolume, kUnityVolume);
  if (loop.Present()) {
    SetBigEndian(header + kVhdrOneShot, uint32_t(loop.begin));
    SetBigEndian(header + kVhdrRepeat, uint32_t(loop.end - loop.begin));
  }
  const uint32_t bodyBytes = BigEndian(file.data() + body + 4);
  const size_t bodyEnd = body + kChunkHeader + bodyBytes;
  if (bodyEnd > file.size()) return false;
  if (bodyBytes % 2) {
    file.insert(file.begin() + std::ptrdiff_t(bodyEnd), 0);
    SetBigEndian(file.data() + 4, uint32_t(file.size() - kChunkHeader));
  }
  return true;
}

LoopType ReadAiffLoopType(std::FILE* file) {
  uint8_t chunk[kChunkHeader];
  for (int64_t at = kFormHeader; ReadAt(file, at, chunk, sizeof chunk);) {
    const uint32_t size = BigEndian(chunk + 4);
    if (std::memcmp(chunk, "INST", 4) == 0) {
      uint8_t mode[2];
      const bool read = size >= kInstSustainMode + sizeof mode &&
                        ReadAt(file, at + int64_t(kChunkHeader + kInstSustainMode), mode, sizeof mode);
      return read && (mode[0] << 8 | mode[1]) == kForwardBackwardLoop ? LoopType::PingPong
                                                                      : LoopType::Forward;
    }
    at += int64_t(kChunkHeader) + size + size % 2;
  }
  return LoopType::Forward;
}

SvxHeader ReadSvxHeader(std::FILE* file) {
  SvxHeader header;
  uint8_t chunk[kChunkHeader];
  for (int64_t at = kFormHeader; ReadAt(file, at, chunk, sizeof chunk);) {
    const uint32_t size = BigEndian(chunk + 4);
    if (std::memcmp(chunk, "BODY", 4) == 0) {
      header.bodyBytes = size;
      break;
    }
    uint8_t vhdr[kVhdrSize];
    if (std::memcmp(chunk, "VHDR", 4) == 0 && size >= kVhdrSize &&
        ReadAt(file, at + int64_t(kChunkHeader), vhdr, sizeof vhdr)) {
      const uint32_t oneShot = BigEndian(vhdr + kVhdrOneShot), repeat = BigEndian(vhdr + kVhdrRepeat);
      if (repeat > 0 && oneShot <= uint32_t(INT32_MAX) && repeat <= uint32_t(INT32_MAX) - oneShot)
        header.loop = {int32_t(oneShot), int32_t(oneShot + repeat)};
    }
    at += int64_t(kChunkHeader) + size + size % 2;
  }
  return header;
}

}  // namespace wv
