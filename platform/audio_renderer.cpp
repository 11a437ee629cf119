/*
 * Turns timed level changes of several sources into 16-bit samples. Each source holds its level
 * until the next change; a sample averages the levels over its span, then filters and mixes them.
 * Full batches go to the sink at once, the rest when RenderUntil is called.
 */
#include "platform/audio_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/timer.h"

namespace wv {

namespace {
constexpr float kSpeakerCutoffHz = 6000;  // two poles: tames the carrier
constexpr float kSbCutoffHz = 10000;
constexpr float kCouplingCutoffHz = 10;
constexpr float kGain = 0.8f * 32767;
constexpr size_t kBatch = 512;

// The cutoff is capped at 0.45 of the rate: at 8000 Hz, 10000 becomes 3600.
float OnePole(float cutoff, uint32_t rate) {
  return 1 - std::exp(-2 * float(M_PI) * std::min(cutoff, rate * 0.45f) / float(rate));
}
}  // namespace

void AudioRenderer::Open(uint32_t newRate, Sink newSink, uint64_t periods) {
  rate = newRate;
  sink = std::move(newSink);
  if (!rate) return;
  // Time is counted in periods times rate, so a sample lasts exactly kTimerClockHz units and no
  // rounding builds up.
  last = periods * rate;
  sampleEnd = last + kTimerClockHz;
  area = {};
  rendered = 0;
  speakerPole = OnePole(kSpeakerCutoffHz, rate);
  sbPole = OnePole(kSbCutoffHz, rate);
  couplingPole = std::exp(-2 * float(M_PI) * kCouplingCutoffHz / float(rate));
  // The filters start settled at the present levels, so opening causes no jump.
  speaker1 = speaker2 = level[kSpeaker];
  sbLow = level[kSbDac];
  previousMix = level[kCovox] + sbLow + speaker2;
  coupled = 0;
  pending.reserve(kBatch);
}

void AudioRenderer::SetLevel(Source source, uint64_t periods, float value) {
  // The old level must be summed up to this moment before it is replaced.
  if (rate) AdvanceTo(periods * rate);
  level[source] = value;
}

void AudioRenderer::RenderUntil(uint64_t periods) {
  if (!rate) return;
  AdvanceTo(periods * rate);
  Flush();
}

void AudioRenderer::AdvanceTo(uint64_t scaled) {
  if (scaled <= last) return;
  while (scaled >= sampleEnd) {
    const double span = double(sampleEnd - last);
    for (int s = 0; s < kSourceCount; ++s) area[s] += level[s] * span;
    EmitSample();
    last = sampleEnd;
    sampleEnd += kTimerClockHz;
  }
  // The unfinished sample's share stays in area for the next call.
  const double span = double(scaled - last);
  for (int s = 0; s < kSourceCount; ++s) area[s] += level[s] * span;
  last = scaled;
}

void AudioRenderer::EmitSample() {
  constexpr double kPerSample = 1.0 / kTimerClockHz;
  const float covox = float(area[kCovox] * kPerSample);
  const float sb = float(area[kSbDac] * kPerSample);
  const float speaker = float(area[kSpeaker] * kPerSample);
  area = {};
  speaker1 += speakerPole * (speaker - speaker1);
  speaker2 += speakerPole * (speaker1 - speaker2);
  sbLow += sbPole * (sb - sbLow);
  const float mix = covox + sbLow + speaker2;
  // Passes changes and lets a steady mix decay to zero.
  coupled = couplingPole * (coupled + mix - previousMix);
  previousMix = mix;
  pending.push_back(int16_t(std::clamp(coupled * kGain, -32768.0f, 32767.0f)));
  ++rendered;
  if (pending.size() >= kBatch) Flush();
}

void AudioRenderer::Flush() {
  if (!pending.empty() && sink) sink(pending.data(), pending.size());
  // Cleared even without a sink, so pending cannot grow without end.
  pending.clear();
}

}  // namespace wv
