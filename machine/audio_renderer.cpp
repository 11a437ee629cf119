#include "machine/audio_renderer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "machine/timer.h"

namespace wv {

namespace {
constexpr double kSpeakerCutoffHz = 6000;  // the cone, two poles: tames the carrier
constexpr double kSbCutoffHz = 10000;      // the card's output stage
constexpr double kCouplingCutoffHz = 10;
// A full-scale square of a few hertz nearly doubles through the coupling,
// and a band-limited edge overshoots by a tenth: this leaves room for both.
constexpr double kGain = 0.45 * 32767;
constexpr double kHalfStep = 0.5;  // of 16 bits: rounds to silence
// Closer than this to its input a device filter has settled for 16 bits.
constexpr double kFilterSettled = 1e-7;
constexpr uint32_t kDitherSeed = 1;
constexpr size_t kBlockPeriods = 4096;
constexpr size_t kSinkBatch = 512;
// Longer than the resampler holds any input back.
constexpr uint32_t kSettleMillis = 30;

// A one-pole low-pass stepped once per clock period: exact for input that
// changes only on period boundaries.
double PolePerPeriod(double cutoffHz) { return std::exp(-2 * M_PI * cutoffHz / kTimerClockHz); }
}  // namespace

void AudioRenderer::Open(uint32_t newRate, Sink newSink, uint64_t periods) {
  rate = newRate;
  sink = std::move(newSink);
  if (!rate) return;
  last = periods;
  rendered = quietSamples = 0;
  settleSamples = uint64_t(rate) * kSettleMillis / 1000;
  const uint64_t common = std::gcd(uint64_t(kTimerClockHz), uint64_t(rate));
  ratesCyclePeriods = kTimerClockHz / common, ratesCycleSamples = rate / common;
  skippedPeriods = skippedSamples = resampledToDrop = 0;
  speakerPole = PolePerPeriod(kSpeakerCutoffHz);
  sbPole = PolePerPeriod(kSbCutoffHz);
  couplingPole = std::exp(-2 * M_PI * kCouplingCutoffHz / rate);
  filters = {level[kSpeaker], level[kSpeaker], level[kSbDac]};
  restingMix = level[kCovox] + filters.sb + filters.speaker2;
  previousMix = coupled = 0;
  ditherState = kDitherSeed;
  resampler = std::make_unique<BandLimitedResampler>(kTimerClockHz, rate);
  block.clear();
  block.reserve(kBlockPeriods);
  pcm.clear();
}

void AudioRenderer::SetLevel(Source source, uint64_t periods, float value) {
  if (rate) MixUntil(periods);
  if (value == level[source]) return;
  if (skippedPeriods) RejoinResampler();
  quietSamples = 0;
  level[source] = value;
}

void AudioRenderer::RenderUntil(uint64_t periods) {
  if (!rate) return;
  MixUntil(periods);
  ResampleBlock();
  if (!pcm.empty() && sink) sink(pcm.data(), pcm.size());
  pcm.clear();
}

bool AudioRenderer::Settled() const {
  const double speaker = level[kSpeaker];
  return quietSamples >= settleSamples && std::abs(filters.sb - level[kSbDac]) < kFilterSettled &&
         std::abs(filters.speaker2 - speaker) < kFilterSettled;
}

void AudioRenderer::MixUntil(uint64_t periods) {
  if (periods > last && Settled()) {
    ResampleBlock();
    SkipSettled(periods - last);
    last = periods;
  }
  while (periods > last) {
    const uint64_t count = std::min<uint64_t>(periods - last, kBlockPeriods - block.size());
    MixRun(count);
    last += count;
    if (block.size() == kBlockPeriods) ResampleBlock();
  }
}

void AudioRenderer::MixRun(uint64_t count) {
  Filters& f = filters;
  const double covox = level[kCovox], sb = level[kSbDac], speaker = level[kSpeaker];
  const bool sbSettled = std::abs(f.sb - sb) < kFilterSettled;
  const bool speakerSettled =
      std::abs(f.speaker1 - speaker) < kFilterSettled && std::abs(f.speaker2 - speaker) < kFilterSettled;
  if (sbSettled) f.sb = sb;
  if (speakerSettled) f.speaker1 = f.speaker2 = speaker;
  // What holds still is filled in at once; only a filter still moving is
  // stepped period by period.
  const size_t begin = block.size(), n = size_t(count);
  block.resize(begin + n, float(covox + (sbSettled ? sb : 0) + (speakerSettled ? speaker : 0) - restingMix));
  float* out = block.data() + begin;
  if (!sbSettled)
    for (size_t i = 0; i < n; ++i) out[i] += float(f.sb = sb + sbPole * (f.sb - sb));
  if (!speakerSettled)
    for (size_t i = 0; i < n; ++i) {
      f.speaker1 = speaker + speakerPole * (f.speaker1 - speaker);
      out[i] += float(f.speaker2 = f.speaker1 + speakerPole * (f.speaker2 - f.speaker1));
    }
}

void AudioRenderer::ResampleBlock() {
  if (block.empty()) return;
  resampled.clear();
  resampler->Process(block.data(), block.size(), resampled);
  block.clear();
  const size_t dropped = size_t(std::min<uint64_t>(resampledToDrop, resampled.size()));
  resampledToDrop -= dropped;
  Emit(resampled.data() + dropped, resampled.size() - dropped);
}

void AudioRenderer::SkipSettled(uint64_t count) {
  skippedPeriods += count;
  // Output sample k is the moment k / rate: as many as the time skipped
  // holds. What the resampler held back when it was left out stays held
  // back, so the output stays as late as the resampler keeps it.
  const uint64_t due = skippedPeriods / ratesCyclePeriods * ratesCycleSamples +
                       skippedPeriods % ratesCyclePeriods * rate / kTimerClockHz;
  const float still = float(level[kCovox] + filters.sb + filters.speaker2 - restingMix);
  resampled.assign(size_t(due - skippedSamples), still);
  skippedSamples = due;
  Emit(resampled.data(), resampled.size());
}

void AudioRenderer::RejoinResampler() {
  // Whole cycles leave the resampler's phase as it was: as many as were
  // emitted are left out, and it is fed the rest.
  const uint64_t cycles = skippedSamples / ratesCycleSamples;
  resampledToDrop += skippedSamples - cycles * ratesCycleSamples;
  const uint64_t rest = skippedPeriods - cycles * ratesCyclePeriods;
  skippedPeriods = skippedSamples = 0;
  for (uint64_t fed = 0; fed < rest;) {
    const uint64_t count = std::min<uint64_t>(rest - fed, kBlockPeriods - block.size());
    MixRun(count);
    fed += count;
    if (block.size() == kBlockPeriods) ResampleBlock();
  }
}

double AudioRenderer::TriangularDither() {
  // Two uniform values from one linear congruential step each: cheap, and
  // the same in every run.
  const auto uniform = [this] {
    ditherState = ditherState * 1664525u + 1013904223u;
    return double(ditherState >> 8) / double(1u << 24);
  };
  return uniform() - uniform();
}

void AudioRenderer::Emit(const float* samples, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const double mix = samples[i];
    coupled = couplingPole * (coupled + mix - previousMix);
    previousMix = mix;
    const double scaled = coupled * kGain;
    quietSamples = std::abs(scaled) < kHalfStep ? quietSamples + 1 : 0;
    // Dither while there is sound, so rounding leaves a flat floor instead
    // of tones of its own; silence stays exact.
    const double dither = quietSamples < settleSamples ? TriangularDither() : 0;
    pcm.push_back(int16_t(std::clamp(std::lround(scaled + dither), -32768L, 32767L)));
  }
  rendered += count;
  if (pcm.size() >= kSinkBatch && sink) {
    sink(pcm.data(), pcm.size());
    pcm.clear();
  }
}

}  // namespace wv
