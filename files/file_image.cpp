#include "files/file_image.h"

namespace wv {

namespace {

// Where the bytes [offset, offset + count) lie in one part, and that part:
// the head where they end by its end, the tail where they begin past the
// sound's end.
struct Place {
  std::vector<uint8_t>* part = nullptr;
  size_t at = 0;
};
Place PlaceOf(FileImage& image, int64_t offset, size_t count) {
  if (offset < 0) return {};
  if (offset + int64_t(count) <= int64_t(image.head.size())) return {&image.head, size_t(offset)};
  if (offset >= image.SoundEnd() && offset - image.SoundEnd() + int64_t(count) <= int64_t(image.tail.size()))
    return {&image.tail, size_t(offset - image.SoundEnd())};
  return {};
}

}  // namespace

uint8_t* FileImage::Bytes(int64_t offset, size_t count) {
  const Place place = PlaceOf(*this, offset, count);
  return place.part ? place.part->data() + place.at : nullptr;
}

bool FileImage::Insert(int64_t offset, const uint8_t* bytes, size_t count) {
  const Place place = PlaceOf(*this, offset, 0);
  if (!place.part) return false;
  place.part->insert(place.part->begin() + std::ptrdiff_t(place.at), bytes, bytes + count);
  return true;
}

bool FileImage::Erase(int64_t offset, size_t count) {
  const Place place = PlaceOf(*this, offset, count);
  if (!place.part) return false;
  const auto from = place.part->begin() + std::ptrdiff_t(place.at);
  place.part->erase(from, from + std::ptrdiff_t(count));
  return true;
}

}  // namespace wv
