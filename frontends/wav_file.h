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

// A WAV file's sound taken a frame at a time as it is wanted, so a file of
// any length (or a stream that never ends) holds no more than its header.
class WavReader {
 public:
  // Reads the open file up to its sound; false when it is not a WAV file
  // this reads. What was read stays in Head() either way.
  bool Open(std::FILE* file);
  uint32_t Rate() const { return rate; }
  // The next frame mixed down to mono (-1..1); false after the last.
  bool Next(float& sample);
  // The bytes Open read, for a caller that takes the file as something else.
  const std::string& Head() const { return head; }

 private:
  // Appends count more bytes of the file to the head; false when it ends first.
  bool Take(size_t count);

  std::FILE* file = nullptr;
  std::string head;
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  uint64_t soundLeft = 0;  // bytes of the data chunk not yet read
  std::vector<uint8_t> frame;
};

struct WavSound {
  uint32_t rate = 0;
  std::vector<float> samples;  // mono, -1..1
};

// The whole sound of a WAV file held in bytes; nothing when the bytes are
// not one we can read.
std::optional<WavSound> ParseWav(const std::string& bytes);

}  // namespace wv
