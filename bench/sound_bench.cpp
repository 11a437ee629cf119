// The engine's cost per emulated second of sound, for each output device and
// for the digitizer: the whole run (ticks, device levels, the band-limited
// rendering at a card's rate, the progress markers; the digitizer's input
// resampled from 48 kHz), as a fraction of one core over the second it
// plays. The goal is under 2%.
#include <cmath>
#include <string>

#include "bench/bench_support.h"
#include "document/page_runs.h"
#include "frontends/script/events_file.h"
#include "machine/sound_input.h"
#include "sound/play_commands.h"
#include "sound/sound_blaster.h"

namespace wv::bench {
namespace {

constexpr int kSeconds = 20;  // emulated, per iteration
constexpr uint32_t kCardRate = 48000;

// The next kSeconds of emulated time, then a key that stops the run.
void StopAfterRun(StartedEditor& e) {
  const uint64_t now = e.frontEnd.NowMicros() / 1000;
  e.frontEnd.SetEvents(ParseEventsText("wait " + std::to_string(now + kSeconds * 1000) + "\nkey x\n").events);
}

// A tone at 48 kHz, as a microphone would give it.
class ToneInput : public SoundInput {
 public:
  explicit ToneInput(const ProgrammableTimer& timer) : timer(timer) {}
  uint8_t Read(uint64_t periods) override { return tone.Read(periods, timer.Channel0Divisor()); }

 private:
  const ProgrammableTimer& timer;
  InputResampler tone{kCardRate, [phase = 0.0](float& sample) mutable {
                        sample = float(0.5 * std::sin(phase += 0.1));
                        return true;
                      }};
};

StartedEditor& EditorWithTone(const char* deviceSwitch) {
  auto* e = new StartedEditor({deviceSwitch});
  Editor& ed = e->ed;
  ForEachPageRun(ed.sample, 0, 65536, [](uint8_t* bytes, int32_t n, int32_t offset) {
    for (int32_t i = 0; i < n; ++i) bytes[i] = uint8_t(128 + 100 * std::sin((offset + i) * 0.24));
  });
  ed.sample.EditLen = ed.view.ViewEnd = 65536;
  e->machine.sound.renderer.Open(kCardRate,
                                 [](const int16_t* s, size_t n) { benchmark::DoNotOptimize(s + n); });
  e->machine.sound.soundBlaster.ConnectInput(*new ToneInput(e->machine.timer));
  return *e;
}

template <class Run>
void PerEmulatedSecond(benchmark::State& state, StartedEditor& e, Run run) {
  using Clock = std::chrono::steady_clock;
  double seconds = 0;
  for (auto _ : state) {
    StopAfterRun(e);
    const auto t0 = Clock::now();
    run();
    const double spent = std::chrono::duration<double>(Clock::now() - t0).count();
    seconds += spent;
    state.SetIterationTime(spent);
  }
  state.counters["core_per_second"] = seconds / (double(state.iterations()) * kSeconds);
}

void PlayAll(benchmark::State& state, StartedEditor& e) {
  PerEmulatedSecond(state, e, [&] { PlayCommand(e.ed.player, 'w'); });
}

void PlayCovox(benchmark::State& state) {
  static StartedEditor& e = EditorWithTone("/X1");
  PlayAll(state, e);
}
void PlaySoundBlaster(benchmark::State& state) {
  static StartedEditor& e = EditorWithTone("/S");
  PlayAll(state, e);
}
void PlaySpeaker(benchmark::State& state) {
  static StartedEditor& e = EditorWithTone("/C1");
  PlayAll(state, e);
}
BENCHMARK(PlayCovox)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlaySoundBlaster)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlaySpeaker)->UseManualTime()->Unit(benchmark::kMillisecond);

void DigitizeInput(benchmark::State& state) {
  static StartedEditor& e = EditorWithTone("/S");
  PerEmulatedSecond(state, e, [&] { Digitize(e.ed.player); });
}
BENCHMARK(DigitizeInput)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wv::bench

BENCHMARK_MAIN();
