// Turns the levels the sound devices hold over emulated time into 16-bit
// mono PCM at a sound card's rate. The levels change only on timer clock
// periods, so the mix is made exactly, one value per period, through the
// gentle low-pass where the real device had one (the speaker cone, the
// Sound Blaster's output stage); a band-limited resampler brings it to the
// card's rate, so every image the device made is kept and nothing folds back
// that it did not make; then the coupling capacitor of an amplifier.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/band_limited_resampler.h"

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
  // Hands the sink every sample that the mix up to `periods` yields. Output
  // sample k is the sound at the moment k / rate after the opening.
  void RenderUntil(uint64_t periods);
  // True once the levels hold still and the output has stayed within half a
  // step of 16 bits of silence for longer than the resampler remembers: what
  // follows is silence until a level changes.
  bool Settled() const;

 private:
  struct Filters {
    double speaker1 = 0, speaker2 = 0, sb = 0;
  };
  // Appends the mix of the periods up to `periods` to the block.
  void MixUntil(uint64_t periods);
  void MixRun(uint64_t count);
  void ResampleBlock();
  void Emit(const float* samples, size_t count);
  // While settled the resampler is left out: its input holds still, so its
  // output is that value. When a level changes it is fed the periods it
  // missed, less whole cycles of the two rates (they leave its phase as it
  // was); what it then yields for the time already emitted is not emitted
  // again. What it held back when left out comes out then: the lead into
  // the change.
  void SkipSettled(uint64_t count);
  void RejoinResampler();

  uint64_t ratesCyclePeriods = 0, ratesCycleSamples = 0;  // the rates' common period, in each
  uint64_t skippedPeriods = 0, skippedSamples = 0;
  uint64_t resampledToDrop = 0;
  // -1..1 LSB, triangular: rounding's error made independent of the signal.
  double TriangularDither();

  uint32_t rate = 0;
  Sink sink;
  std::array<float, kSourceCount> level{0, 0, -0.5f};
  Filters filters;
  double speakerPole = 0, sbPole = 0, couplingPole = 0;
  // The mix at the opening, taken off what the resampler sees so it starts
  // from silence; the coupling removes any later standing level.
  double restingMix = 0;
  double previousMix = 0, coupled = 0;
  uint64_t last = 0, rendered = 0, quietSamples = 0, settleSamples = 0;
  uint32_t ditherState = 0;
  std::vector<float> block;
  std::vector<float> resampled;
  std::vector<int16_t> pcm;
  std::unique_ptr<BandLimitedResampler> resampler;
};

}  // namespace wv
