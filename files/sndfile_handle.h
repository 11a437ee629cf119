// What reading and writing sound files share: libsndfile's handle, closed
// when it goes, and the sign flip between the store's bytes and signed
// 8-bit sound.
#pragma once
#include <sndfile.h>

#include <cstdint>
#include <memory>

namespace wv {

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

// An unsigned byte with its top bit flipped is the signed byte of the same level.
constexpr uint8_t kSignFlip = 0x80;

}  // namespace wv
