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

constexpr int64_t kNoChunk = -1;

// Where the chunk named id begins in an IFF file, or kNoChunk.
int64_t FindChunk(FileImage& file, const char* id) {
  for (int64_t at = kFormHeader; at + int64_t(kChunkHeader) <= file.Size();) {
    const uint8_t* chunk = file.Bytes(at, kChunkHeader);
    if (!chunk) return kNoChunk;
    if (std::memcmp(chunk, id, 4) == 0) return at;
    const uint32_t size = BigEndian(chunk + 4);
    at += int64_t(kChunkHeader) + size + size % 2;
  }
  return kNoChunk;
}

void PutChunk(std::vector<uint8_t>& file, const char* id, const std::vector<uint8_t>& data) {
  file.insert(file.end(), id, id + 4);
  PutBigEndian(file, uint32_t(data.size()), 4);
  file.insert(file.end(), data.begin(), data.end());
  if (data.size() % 2) file.push_back(0);
}

// The FORM chunk's size: all of the file after its own header.
void SetFormSize(FileImage& file) { SetBigEndian(file.Bytes(4, 4), uint32_t(file.Size() - kChunkHeader)); }

}  // namespace

// Other readers (sox among them) take the sound chunk to the end of the
// file when it is the last: the loop's chunks go before it.
void InsertAiffLoop(FileImage& file, SoundLoop loop) {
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
  const int64_t sound = FindChunk(file, "SSND");
  if (sound == kNoChunk || !file.Insert(sound, chunks.data(), chunks.size())) return;
  SetFormSize(file);
}

void CountAiffFrames(FileImage& file, uint32_t frames) {
  const int64_t common = FindChunk(file, "COMM"), sound = FindChunk(file, "SSND");
  if (common == kNoChunk || sound == kNoChunk) return;
  uint8_t* commonFrames = file.Bytes(common + int64_t(kChunkHeader + kCommFrames), 4);
  if (!commonFrames) return;
  SetBigEndian(commonFrames, frames);
  SetBigEndian(file.Bytes(sound + 4, 4), uint32_t(kSsndPrefix + frames));
}

bool FinishSvxFile(FileImage& file, SoundLoop loop) {
  const int64_t at = FindChunk(file, "VHDR"), body = FindChunk(file, "BODY");
  if (at == kNoChunk || body == kNoChunk || BigEndian(file.Bytes(at + 4, 4)) < kVhdrSize) return false;
  uint8_t* header = file.Bytes(at + int64_t(kChunkHeader), kVhdrSize);
  if (!header) return false;
  SetBigEndian(header + kVhdrVolume, kUnityVolume);
  if (loop.Present()) {
    SetBigEndian(header + kVhdrOneShot, uint32_t(loop.begin));
    SetBigEndian(header + kVhdrRepeat, uint32_t(loop.end - loop.begin));
  }
  const uint32_t bodyBytes = BigEndian(file.Bytes(body + 4, 4));
  const int64_t bodyEnd = body + int64_t(kChunkHeader) + bodyBytes;
  if (bodyEnd > file.Size()) return false;
  if (bodyBytes % 2) {
    const uint8_t pad = 0;
    if (!file.Insert(bodyEnd, &pad, 1)) return false;
    SetFormSize(file);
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
