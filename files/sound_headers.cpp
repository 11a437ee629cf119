#include "files/sound_headers.h"

#include <unistd.h>

#include <cstring>

namespace wv {

namespace {

constexpr size_t kSignatureLength = 4;
constexpr int64_t kFormTypeOffset = 8;  // RIFF and FORM: the id, the size, then the form type
// RF64: "RF64", its size, "WAVE", then ds64's id and size, the RIFF size
// and the sound size.
constexpr int64_t kDs64Offset = 12, kDs64SoundOffset = 28;
// AU: ".snd", the sound's offset, then its size.
constexpr int64_t kSunSoundSizeOffset = 8;

struct ContainerSignature {
  const char* id;
  const char* formType;  // nullptr: the id alone names it
};
constexpr ContainerSignature kContainers[] = {
    {"RIFF", "WAVE"}, {"RF64", nullptr}, {"FORM", "AIFF"},  {"FORM", "AIFC"},
    {"FORM", "8SVX"}, {".snd", nullptr}, {"fLaC", nullptr}, {"OggS", nullptr},
};

bool SignatureAt(std::FILE* file, int64_t offset, const char* signature) {
  char found[kSignatureLength];
  return ReadAt(file, offset, found, sizeof found) && std::memcmp(found, signature, sizeof found) == 0;
}

}  // namespace

bool ReadAt(std::FILE* file, int64_t offset, void* into, size_t count) {
  return offset >= 0 && pread(fileno(file), into, count, off_t(offset)) == ssize_t(count);
}

bool NamesSoundContainer(std::FILE* file) {
  for (const ContainerSignature& c : kContainers)
    if (SignatureAt(file, 0, c.id) && (!c.formType || SignatureAt(file, kFormTypeOffset, c.formType)))
      return true;
  return false;
}

std::optional<uint64_t> Rf64SoundBytes(std::FILE* file) {
  uint8_t size[8];
  if (!SignatureAt(file, kDs64Offset, "ds64") || !ReadAt(file, kDs64SoundOffset, size, sizeof size))
    return std::nullopt;
  uint64_t bytes = 0;
  for (int i = sizeof size - 1; i >= 0; --i) bytes = bytes << 8 | size[i];
  return bytes;
}

std::optional<uint32_t> SunSoundBytes(std::FILE* file) {
  uint8_t size[4];
  if (!ReadAt(file, kSunSoundSizeOffset, size, sizeof size)) return std::nullopt;
  return uint32_t(size[0]) << 24 | uint32_t(size[1]) << 16 | uint32_t(size[2]) << 8 | size[3];
}

}  // namespace wv
