// Every effect over a whole store, through ApplyEffect as the user runs it,
// as a ratio to a plain memcpy of the same bytes. "x_memcpy" is the whole
// command; "x_memcpy_net" leaves out its message and closing redraw (timed
// beside it as a key that names no effect), which map every page once more.
// The full 255-page store (/E) is the case that counts; the 16 conventional
// pages show the loops on memory that needs no mapping at all.
#include <functional>

#include "bench/bench_support.h"
#include "effects/effects.h"
#include "frontends/script/events_file.h"

namespace wv::bench {
namespace {

NoisyStore& StoreFor(bool ems) {
  static NoisyStore expanded({"/E"}), conventional({});
  return ems ? expanded : conventional;
}

double SecondsOf(const std::function<void()>& op) {
  const auto t0 = std::chrono::steady_clock::now();
  op();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void RunOverWholeStore(Editor& ed, CommandCode code, const char* answers) {
  static_cast<HeadlessFrontEnd&>(ed.machine.frontEnd).SetEvents(ParseEventsText(answers).events);
  ApplyEffect(ed.sample, ed.undo, ed.ui, code);
}

constexpr CommandCode kNoEffectKey = 'K';

void Effect(benchmark::State& state, CommandCode code, const char* answers, bool ems) {
  NoisyStore& store = StoreFor(ems);
  Editor& ed = store.editor.ed;
  const size_t bytes = size_t(ed.sample.StoreCapacity);
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  double effect = 0, redraw = 0, copy = 0;
  for (auto _ : state) {
    // Each effect on the same noise: Double speed halves the sample, and
    // Maximum volume after To 1-bit would have nothing to scale.
    store.Fresh();
    const double seconds = SecondsOf([&] { RunOverWholeStore(ed, code, answers); });
    store.Fresh();
    redraw += SecondsOf([&] { RunOverWholeStore(ed, kNoEffectKey, ""); });
    copy += SecondsOf([&] {
      std::memcpy(to.data(), from.data(), bytes);
      benchmark::DoNotOptimize(to.data());
      benchmark::ClobberMemory();
    });
    effect += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["x_memcpy"] = effect / copy;
  state.counters["x_memcpy_net"] = (effect - redraw) / copy;
  state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}

#define WV_EFFECT_BENCHMARK(name, code, answers)                                    \
  BENCHMARK_CAPTURE(Effect, name##_ems, CommandCode(code), answers, true)           \
      ->UseManualTime()                                                             \
      ->Unit(benchmark::kMillisecond);                                              \
  BENCHMARK_CAPTURE(Effect, name##_conventional, CommandCode(code), answers, false) \
      ->UseManualTime()                                                             \
      ->Unit(benchmark::kMillisecond)

WV_EFFECT_BENCHMARK(To1Bit, '!', "");
WV_EFFECT_BENCHMARK(To2Bit, '"', "");
WV_EFFECT_BENCHMARK(To3Bit, '#', "");
WV_EFFECT_BENCHMARK(To4Bit, '$', "");
WV_EFFECT_BENCHMARK(AmigaToPc, 'A', "");
WV_EFFECT_BENCHMARK(OneBitConvert, 'B', "");
WV_EFFECT_BENCHMARK(VolumeThreeQuarters, 'D', "");
WV_EFFECT_BENCHMARK(VolumeFourThirds, 'E', "");
WV_EFFECT_BENCHMARK(SetVolume150, 'J', "text 150\nkey ENTER\n");
WV_EFFECT_BENCHMARK(LowPass, 'C', "");
WV_EFFECT_BENCHMARK(HighPass, 'H', "");
WV_EFFECT_BENCHMARK(EnhanceHigh, 'R', "");
WV_EFFECT_BENCHMARK(UnOversample, 'O', "");
WV_EFFECT_BENCHMARK(Invert, 'N', "");
WV_EFFECT_BENCHMARK(FadeIn, '(', "");
WV_EFFECT_BENCHMARK(FadeOut, ')', "");
WV_EFFECT_BENCHMARK(VolumeRamp0To400, 'V', "text 0\nkey ENTER\ntext 400\nkey ENTER\n");
WV_EFFECT_BENCHMARK(Reverse, 'W', "");
// Two passes, or a length change.
WV_EFFECT_BENCHMARK(MaximumVolume, 'F', "");
WV_EFFECT_BENCHMARK(CenterSample, 'I', "");
WV_EFFECT_BENCHMARK(DoubleSpeed, 'G', "");

}  // namespace
}  // namespace wv::bench

BENCHMARK_MAIN();
