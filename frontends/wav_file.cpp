#include "frontends/wav_file.h"

#include <algorithm>
#include <cstring>

namespace wv {

namespace {
constexpr size_t kHeaderBytes = 44;

void Put32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}
void Put16(uint8_t* at, uint16_t v) { at[0] = uint8_t(v), at[1] = uint8_t(v >> 8); }
uint32_t Get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
  return v;
}
uint16_t Get16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

void FillHeader(uint8_t* h, uint32_t rate, uint32_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, 1);  // mono
  Put32(h + 24, rate);
  Put32(h + 28, rate * 2);
  Put16(h + 32, 2);
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, dataBytes);
}

float SampleAt(const std::string& b, size_t at, uint16_t format, uint16_t bits) {
  if (format == 3 && bits == 32) {
    float f;
    const uint32_t v = Get32(b, at);
    std::memcpy(&f, &v, 4);
    return f;
  }
  switch (bits) {
    case 8:
      return (int(uint8_t(b[at])) - 128) / 128.0f;
    case 16:
      return int16_t(Get16(b, at)) / 32768.0f;
    case 24:
      return float(int32_t(Get32(b, at - 1) & 0xFFFFFF00)) / 2147483648.0f;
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
  if (!file) return !failed;
  uint8_t header[kHeaderBytes];
  FillHeader(header, rateWritten, uint32_t(dataBytes));
  failed |= std::fseek(file.get(), 0, SEEK_SET) != 0;
  failed |= std::fwrite(header, 1, kHeaderBytes, file.get()) != kHeaderBytes;
  failed |= std::fclose(file.release()) != 0;
  return !failed;
}

std::optional<WavSound> ParseWav(const std::string& b) {
  if (b.size() < 12 || b.compare(0, 4, "RIFF") || b.compare(8, 4, "WAVE")) return std::nullopt;
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const size_t size = Get32(b, at + 4), body = at + 8;
    if (id == "fmt " && size >= 16 && body + 16 <= b.size()) {
      format = Get16(b, body);
      channels = Get16(b, body + 2);
      rate = Get32(b, body + 4);
      bits = Get16(b, body + 14);
      if (format == 0xFFFE && size >= 26) format = Get16(b, body + 24);  // extensible
    } else if (id == "data") {
      const bool usable = (format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                          (format == 3 && bits == 32);
      if (!usable || !channels || !rate) return std::nullopt;
      const size_t frameBytes = size_t(channels) * bits / 8;
      const size_t end = std::min(b.size(), body + size);
      WavSound sound;
      sound.rate = rate;
      for (size_t f = body; f + frameBytes <= end; f += frameBytes) {
        float sum = 0;
        for (size_t c = 0; c < channels; ++c) sum += SampleAt(b, f + c * bits / 8, format, bits);
        sound.samples.push_back(sum / channels);
      }
      return sound;
    }
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

}  // namespace wv
