/*
 * Writes 16-bit mono WAV files and reads PCM or float ones as mono floats. The writer puts out a
 * header with a zero size, appends samples, and goes back to fill in the header on Close. The
 * reader walks the chunks up to "data", keeping every byte it passes in the head, and then takes
 * one frame for each Next. ParseWav runs the same reader over bytes in memory.
 */
#include "frontends/wav_file.h"

#include <algorithm>
#include <cstring>

namespace wv {

namespace {
// 12 bytes of RIFF header, 8 + 16 of fmt chunk and 8 of data chunk header.
constexpr size_t kHeaderBytes = 44;
constexpr size_t kRiffHeaderBytes = 12;  // "RIFF", its size, "WAVE"
constexpr size_t kChunkHeaderBytes = 8;  // id, size
constexpr size_t kFormatBytes = 16;      // of a fmt chunk, as far as it is read
// The chunks before the sound are read into memory: a file whose sound
// starts later than this is taken as no WAV file.
constexpr size_t kMostHeadBytes = 16 << 20;
constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
constexpr size_t kExtensibleFormatAt = 24;  // the sub-format's tag in an extensible fmt chunk

// WAV numbers are little-endian; shifting makes the result independent of the processor's byte
// order.
void Put32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}
void Put16(uint8_t* at, uint16_t v) { at[0] = uint8_t(v), at[1] = uint8_t(v >> 8); }
template <class Bytes>
uint32_t Get32(const Bytes& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
  return v;
}
template <class Bytes>
uint16_t Get16(const Bytes& b, size_t at) {
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

void FillHeader(uint8_t* h, uint32_t rate, uint32_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own 8 bytes of id and size: 44 - 8 = 36, plus the sound.
  Put32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, 1);  // mono
  Put32(h + 24, rate);
  // Bytes per second: one channel of two bytes at each tick of the rate.
  Put32(h + 28, rate * 2);
  Put16(h + 32, 2);
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, dataBytes);
}

float SampleAt(const std::vector<uint8_t>& b, size_t at, uint16_t format, uint16_t bits) {
  if (format == kFloat && bits == 32) {
    float f;
    const uint32_t v = Get32(b, at);
    std::memcpy(&f, &v, 4);
    return f;
  }
  switch (bits) {
    case 8:
      // 8-bit WAV samples are unsigned around 128, so 0 gives -1 and 192 gives 0.5; the wider ones
      // are signed.
      return (int(b[at]) - 128) / 128.0f;
    case 16:
      return int16_t(Get16(b, at)) / 32768.0f;
    case 24:  // in the top three bytes of a 32-bit value
      // The top byte carries the sign: bytes 00 00 C0 make 0xC0000000, which gives -0.5.
      return float(int32_t(uint32_t(b[at]) << 8 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 24)) /
             2147483648.0f;
    default:
      return float(int32_t(Get32(b, at))) / 2147483648.0f;
  }
}
}  // namespace

bool WavWriter::Open(const std::string& path, uint32_t rate) {
  file.reset(std::fopen(path.c_str(), "wbe"));  // "e": the DOS shell does not inherit it
  if (!file) return false;
  uint8_t header[kHeaderBytes];
  FillHeader(header, rate, 0);
  // A header that cannot be written does not fail Open; the flag makes Close return false.
  failed = std::fwrite(header, 1, kHeaderBytes, file.get()) != kHeaderBytes;
  dataBytes = 0;
  rateWritten = rate;
  return true;
}

void WavWriter::Write(const int16_t* samples, size_t count) {
  if (!file) return;
  uint8_t bytes[2];
  for (size_t i = 0; i < count; ++i) {
    Put16(bytes, uint16_t(samples[i]));
    failed |= std::fwrite(bytes, 1, 2, file.get()) != 2;
  }
  dataBytes += 2 * count;
}

bool WavWriter::Close() {
  // The destructor calls Close again after an explicit one; with no file left it only repeats the
  // result.
  if (!file) return !failed;
  uint8_t header[kHeaderBytes];
  FillHeader(header, rateWritten, uint32_t(dataBytes));
  failed |= std::fseek(file.get(), 0, SEEK_SET) != 0;
  failed |= std::fwrite(header, 1, kHeaderBytes, file.get()) != kHeaderBytes;
  // fclose writes out what is still buffered, so its failure counts as a failed write too.
  failed |= std::fclose(file.release()) != 0;
  return !failed;
}

bool WavReader::Take(size_t count) {
  const size_t had = head.size();
  head.resize(had + count);
  const size_t got = std::fread(head.data() + had, 1, count, file);
  // Cut back to what arrived, so that the head holds exactly the bytes consumed even when the file
  // ends early.
  head.resize(had + got);
  return got == count;
}

bool WavReader::Open(std::FILE* wav) {
  file = wav;
  head.clear();
  format = channels = bits = 0;
  rate = 0;
  if (!Take(kRiffHeaderBytes) || head.compare(0, 4, "RIFF") || head.compare(8, 4, "WAVE")) return false;
  for (;;) {
    const size_t at = head.size();
    if (!Take(kChunkHeaderBytes)) return false;
    const std::string id = head.substr(at, 4);
    const uint32_t size = Get32(head, at + 4);
    if (id == "data") {
      // format is still 0 if no fmt chunk came before the sound, and the file is refused.
      const bool usable = (format == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                          (format == kFloat && bits == 32);
      if (!usable || !channels || !rate) return false;
      soundLeft = size;
      // One sample for every channel: 16-bit stereo makes 2 * 16 / 8 = 4 bytes.
      frame.resize(size_t(channels) * bits / 8);
      return true;
    }
    // Any other chunk is read over, with the pad byte of an odd one.
    const size_t body = head.size(), padded = size_t(size) + (size & 1);
    // The limit is checked before Take, so a huge size in a damaged file does not make the head
    // grow to it.
    if (body + padded > kMostHeadBytes || !Take(padded)) return false;
    if (id == "fmt " && size >= kFormatBytes) {
      format = Get16(head, body);
      channels = Get16(head, body + 2);
      rate = Get32(head, body + 4);
      bits = Get16(head, body + 14);
      // An extensible chunk keeps the real format tag in its sub-format; it replaces 0xFFFE, which
      // the check at "data" would refuse.
      if (format == kExtensible && size >= kExtensibleFormatAt + 2)
        format = Get16(head, body + kExtensibleFormatAt);
    }
  }
}

bool WavReader::Next(float& sample) {
  // An incomplete last frame is dropped, and chunks after the sound are not read as samples.
  if (!file || soundLeft < frame.size() || std::fread(frame.data(), 1, frame.size(), file) != frame.size())
    return false;
  soundLeft -= frame.size();
  float sum = 0;
  for (size_t c = 0; c < channels; ++c) sum += SampleAt(frame, c * bits / 8, format, bits);
  // The average of the channels: 0.5 and -0.25 give 0.125.
  sample = sum / channels;
  return true;
}

std::optional<WavSound> ParseWav(const std::string& b) {
  // Read-only: the bytes are not written through the stream.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      fmemopen(const_cast<char*>(b.data()), b.size(), "r"), &std::fclose);
  WavReader reader;
  if (!file || !reader.Open(file.get())) return std::nullopt;
  WavSound sound;
  sound.rate = reader.Rate();
  for (float sample; reader.Next(sample);) sound.samples.push_back(sample);
  return sound;
}

}  // namespace wv
