#include "files/voice_file.h"

#include <algorithm>
#include <cstddef>

namespace wv {

namespace {

// libsndfile's layout: the 26-byte file header (its version and that
// version's check at 22), then one type-1 block: type, 3-byte length, time
// constant, packing, the sound; then the terminator.
constexpr size_t kVersionOffset = 22;
constexpr size_t kBlockOffset = 26;
constexpr size_t kBlockLengthBytes = 3;
constexpr size_t kSoundBlockHeader = 6;
constexpr uint32_t kSoundBlockFields = 2;  // time constant and packing
// A type-9 block: the rate, bits per sample, channels, the codec (0: 8-bit
// unsigned PCM), 4 reserved bytes.
constexpr uint32_t kNewSoundBlockFields = 12;
constexpr uint8_t kBitsPerSample = 8, kChannels = 1;
constexpr uint16_t kUnsignedPcm = 0;
constexpr uint16_t kVersionWithTypeOne = 0x010A, kVersionWithTypeNine = 0x0114;
constexpr uint16_t kCheckBase = 0x1234;

void PutLittleEndian(std::vector<uint8_t>& into, uint32_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) into.push_back(uint8_t(value >> (8 * i)));
}

void MarkVersion(FileImage& file, uint16_t version) {
  std::vector<uint8_t> fields;
  PutLittleEndian(fields, version, 2);
  PutLittleEndian(fields, uint16_t(~version + kCheckBase), 2);
  std::copy(fields.begin(), fields.end(), file.Bytes(kVersionOffset, fields.size()));
}

}  // namespace

void FinishVoiceFile(FileImage& file, uint16_t rate) {
  const uint8_t* header = file.Bytes(kBlockOffset, kSoundBlockHeader);
  if (file.Size() <= int64_t(kBlockOffset + kSoundBlockHeader) || !header || header[0] != kVoiceSoundBlock)
    return;
  if (kVoiceClock / rate <= kVoiceTimeConstantBase) {
    MarkVersion(file, kVersionWithTypeOne);
    return;
  }
  uint32_t length = 0;
  for (size_t i = 0; i < kBlockLengthBytes; ++i) length |= uint32_t(header[1 + i]) << (8 * i);
  std::vector<uint8_t> block = {kVoiceNewSoundBlock};
  PutLittleEndian(block, length - kSoundBlockFields + kNewSoundBlockFields, kBlockLengthBytes);
  PutLittleEndian(block, rate, 4);
  block.insert(block.end(), {kBitsPerSample, kChannels});
  PutLittleEndian(block, kUnsignedPcm, 2);
  PutLittleEndian(block, 0, 4);  // reserved
  file.Erase(kBlockOffset, kSoundBlockHeader);
  file.Insert(kBlockOffset, block.data(), block.size());
  MarkVersion(file, kVersionWithTypeNine);
}

}  // namespace wv
