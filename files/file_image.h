// A sound file as a save makes it: the bytes before and after the sound in
// memory, the sound itself left in the store until the file is written, so
// that a save never holds the whole file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wv {

struct FileImage {
  std::vector<uint8_t> head;  // up to the sound
  int64_t soundBytes = 0;     // the sound, after the head
  std::vector<uint8_t> tail;  // after the sound

  int64_t SoundEnd() const { return int64_t(head.size()) + soundBytes; }
  int64_t Size() const { return SoundEnd() + int64_t(tail.size()); }
  // The count bytes from offset on, where all of them lie in the head or all
  // in the tail; else nullptr.
  uint8_t* Bytes(int64_t offset, size_t count);
  // count bytes put in at offset (up to the head's end, or from the sound's
  // end on), or taken out from there; false where that would reach into the
  // sound.
  bool Insert(int64_t offset, const uint8_t* bytes, size_t count);
  bool Erase(int64_t offset, size_t count);
};

}  // namespace wv
