// WAV files for the front ends' sound: 16-bit mono PCM out, written as it
// comes; and any PCM or float WAV in, mixed down to mono.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wv {

class WavWriter {
 public:
  // False when the file cannot be created.
  bool Open(const std::string& path, uint32_t rate);
  void Write(const int16_t* samples, size_t count);
  // The rate the header gives when the file is closed.
  void SetRate(uint32_t rate) { rateWritten = rate; }
  // Puts the final sizes into the header and closes the file; false when
  // any byte of it could not be written.
  bool Close();
  ~WavWriter() { Close(); }

 private:
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{nullptr, &std::fclose};
  uint64_t dataBytes = 0;
  uint32_t rateWritten = 0;
  bool failed = false;
};

struct WavSound {
  uint32_t rate = 0;
  std::vector<float> samples;  // mono, -1..1
};

// The sound of a WAV file; nothing when the bytes are not one we can read.
std::optional<WavSound> ParseWav(const std::string& bytes);

}  // namespace wv
