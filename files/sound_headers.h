// What a sound file's own header declares, read beside libsndfile (which
// reads the same stream): the container its first bytes name, and the
// sizes libsndfile resolves but does not hand out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace wv {

// Reads count bytes at offset without moving the stream; false when the
// file holds fewer.
bool ReadAt(std::FILE* file, int64_t offset, void* into, size_t count);

// The file begins as a sound container does: RIFF…WAVE, RF64, FORM…AIFF,
// FORM…AIFC, FORM…8SVX, .snd, fLaC or OggS.
bool NamesSoundContainer(std::FILE* file);

// A writer that cannot seek back leaves a size near the largest the field
// holds: 0xFFFFFFFF (ffmpeg, RF64, AU's "unknown"), 0x7FFFF000 (sox's WAV),
// about 0x7F000000 (sox's AIFF), rounded to whole frames. Such a size says
// "to the end of the file"; no sound the store can take comes near it.
constexpr uint32_t kLowestPlaceholderSize = 0x7E000000;
inline bool IsPlaceholderSize(uint32_t size) { return size >= kLowestPlaceholderSize; }

// The sound bytes an RF64 file's ds64 chunk gives; nothing without one.
std::optional<uint64_t> Rf64SoundBytes(std::FILE* file);
// The sound bytes an AU header gives, placeholder and all; nothing when it
// is cut short.
std::optional<uint32_t> SunSoundBytes(std::FILE* file);

}  // namespace wv
