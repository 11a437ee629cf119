// Pitch (P) on one second of sound at 44100 Hz, the whole command as the
// user runs it (the pitch found, its message, the key, the closing redraw),
// as a ratio to the second of sound: "x_realtime". A tone whose period is
// long, one in the middle, one short enough to be measured between samples,
// and noise, which has none.
#include "bench/bench_support.h"
#include "frontends/script/events_file.h"
#include "shell/dispatcher.h"
#include "testing/pitched_tones.h"

namespace wv::bench {
namespace {

constexpr int kRate = 44100;
constexpr double kSoundSeconds = 1;

std::vector<uint8_t> Sound(double hz) {
  if (hz == 0) {
    std::mt19937 random(1);
    std::vector<uint8_t> noise(size_t(kRate * kSoundSeconds));
    for (uint8_t& b : noise) b = uint8_t(random());
    return noise;
  }
  return testing::ToneBytes(testing::Waveform::Sawtooth, hz, kRate, int32_t(kRate * kSoundSeconds));
}

void Pitch(benchmark::State& state, double hz) {
  StartedEditor editor({});
  Editor& ed = editor.ed;
  const std::vector<uint8_t> sound = Sound(hz);
  CopyIntoStore(ed.sample, 0, int32_t(sound.size()), sound.data());
  SetLength(ed.sample, int32_t(sound.size()));
  ed.sample.Speed = kRate;
  ed.view.ViewBegin = 0, ed.view.ViewEnd = ed.sample.EditLen;
  ed.sample.AreaBegin = ed.sample.AreaEnd = -1;
  double seconds = 0;
  for (auto _ : state) {
    editor.frontEnd.SetEvents(ParseEventsText("key x\n").events);
    const auto t0 = std::chrono::steady_clock::now();
    DispatchCommand(ed, 'P');
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    seconds += taken;
    state.SetIterationTime(taken);
  }
  state.counters["x_realtime"] = seconds / double(state.iterations()) / kSoundSeconds;
}

BENCHMARK_CAPTURE(Pitch, Sawtooth40Hz, 40.0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pitch, Sawtooth440Hz, 440.0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pitch, Sawtooth3500Hz, 3500.0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pitch, Noise, 0.0)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wv::bench

BENCHMARK_MAIN();
