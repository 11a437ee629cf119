// Turns the levels the sound devices hold over emulated time into 16-bit
// mono PCM at a sound card's rate. Each output sample is the average of each
// device's level over the sample's span (a box filter); then come a gentle
// low-pass where the real device had one (the speaker cone, the Sound
// Blaster's output stage) and the coupling capacitor of an amplifier.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace wv {

class AudioRenderer {
 public:
  enum Source : int { kCovox, kSbDac, kSpeaker, kSourceCount };
  using Sink = std::function<void(const int16_t* samples, size_t count)>;

  // Starts rendering at `rate` from the emulated moment `periods` on. Until
  // then (and with rate 0) level changes only update the levels.
  void Open(uint32_t rate, Sink sink, uint64_t periods = 0);
  bool IsOpen() const { return rate != 0; }
  uint32_t Rate() const { return rate; }
  uint64_t SamplesRendered() const { return rendered; }

  // The source's level, -1..1, from the emulated moment `periods` on.
  void SetLevel(Source source, uint64_t periods, float level);
  // Hands the sink every sample that ends by `periods`.
  void RenderUntil(uint64_t periods);

 private:
  // Time in units of 1 / (clock × rate) seconds: sample k spans
  // [k × clock, (k + 1) × clock), all in integers.
  void AdvanceTo(uint64_t scaled);
  void EmitSample();
  void Flush();

  uint32_t rate = 0;
  Sink sink;
  std::array<float, kSourceCount> level{0, 0, -0.5f};
  std::array<double, kSourceCount> area{};
  uint64_t last = 0, sampleEnd = 0, rendered = 0;
  float speakerPole = 0, sbPole = 0, couplingPole = 0;
  float speaker1 = 0, speaker2 = 0, sbLow = 0, previousMix = 0, coupled = 0;
  std::vector<int16_t> pending;
};

}  // namespace wv
