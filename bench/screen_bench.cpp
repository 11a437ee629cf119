// The screen's hot paths: a full waveform redraw (level 1) at zoom 1 and
// over the whole 255-page store (/E), each against a memcpy of the bytes its
// view spans; the spectrogram's redraw of such views against the waveform's
// of the whole store; and the field refresh (level 2) that follows every
// command.
#include <ctime>

#include "bench/bench_support.h"
#include "document/page_runs.h"
#include "ui/spectrogram_view.h"
#include "ui/status_panel.h"
#include "ui/waveform_view.h"

namespace wv::bench {
namespace {

// The whole store filled with noise, the loudest and longest vertical runs.
StartedEditor& NoisyStore() {
  static StartedEditor& editor = []() -> StartedEditor& {
    static StartedEditor started({"/E"});
    Editor& ed = started.ed;
    uint32_t seed = 12345;
    ForEachPageRun(ed.sample, 0, ed.sample.StoreCapacity, [&](uint8_t* bytes, int32_t n, int32_t) {
      for (int32_t i = 0; i < n; ++i) bytes[i] = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    });
    ed.sample.EditLen = ed.sample.StoreCapacity;
    return started;
  }();
  return editor;
}

// Level 1 over a view of state.range(0) bytes (0: the whole store). The
// redraw reads one byte per column, so its time stays flat while the span,
// and the memcpy it is set against, grows.
void WaveformRedraw(benchmark::State& state) {
  Editor& ed = NoisyStore().ed;
  const int32_t span = state.range(0) ? int32_t(state.range(0)) : ed.sample.EditLen;
  TimeAgainstMemcpy(state, size_t(span), [&] {
    ed.view.ViewBegin = 0, ed.view.ViewEnd = span - 1;
    RefreshScreen(ed.ui, kRefreshWaveform);
  });
  state.counters["zoom"] = double(ed.view.Zoom);
  state.counters["columns"] = double((ed.view.ViewEnd - ed.view.ViewBegin) / ed.view.Zoom + 1);
}
BENCHMARK(WaveformRedraw)->Arg(640)->Arg(1 << 20)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A spectrogram of 640 columns over a view of state.range(0) bytes (0: the
// whole store), one transform a column, against the waveform's redraw of the
// whole store in the same run. "x_waveform": each redraw right after a
// memcpy the size of the store, as the waveform's own benchmark above has
// it; "x_waveform_warm": each redraw right after the same one again;
// "cpu_x_waveform": the process's processor time for the two (all its
// threads), and "cpu_per_wall" the spectrogram's processor time against its
// wall time, 1 where it runs on one thread.
void SpectrogramRedraw(benchmark::State& state) {
  Editor& ed = NoisyStore().ed;
  const int32_t span = state.range(0) ? int32_t(state.range(0)) : ed.sample.EditLen;
  std::vector<uint8_t> from(size_t(ed.sample.EditLen), 1), to(from.size());
  const auto copyStore = [&] {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  };
  struct Times {
    double wall = 0, processor = 0;
    void operator+=(const Times& t) { wall += t.wall, processor += t.processor; }
  };
  const auto processorSeconds = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  };
  const auto redraw = [&](bool spectrogram, int32_t viewEnd) {
    ed.view.SpectrogramView = spectrogram;
    ed.view.ViewBegin = 0, ed.view.ViewEnd = viewEnd;
    const double p0 = processorSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    RefreshScreen(ed.ui, kRefreshWaveform);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return Times{wall, processorSeconds() - p0};
  };
  Times spectrogram, waveform, spectrogramWarm, waveformWarm;
  for (auto _ : state) {
    copyStore();
    const Times t = redraw(true, span - 1);
    spectrogram += t;
    spectrogramWarm += redraw(true, span - 1);
    copyStore();
    waveform += redraw(false, ed.sample.EditLen - 1);
    waveformWarm += redraw(false, ed.sample.EditLen - 1);
    state.SetIterationTime(t.wall);
  }
  ed.view.SpectrogramView = false;
  const int32_t zoom = (span - 1) / kBandColumns + 1;
  state.counters["x_waveform"] = spectrogram.wall / waveform.wall;
  state.counters["x_waveform_warm"] = spectrogramWarm.wall / waveformWarm.wall;
  state.counters["cpu_x_waveform"] = spectrogram.processor / waveform.processor;
  state.counters["cpu_per_wall"] = spectrogram.processor / spectrogram.wall;
  state.counters["zoom"] = double(zoom);
  state.counters["fft_size"] = double(FftSizeFor(zoom));
}
BENCHMARK(SpectrogramRedraw)
    ->Arg(640)
    ->Arg(1 << 16)
    ->Arg(1 << 18)
    ->Arg(1 << 20)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Level 2 reads no sample bytes at all: text only.
void FieldRefresh(benchmark::State& state) {
  Editor& ed = NoisyStore().ed;
  ed.view.ViewBegin = 0, ed.view.ViewEnd = ed.sample.EditLen - 1;
  RefreshScreen(ed.ui, kRefreshWaveform);
  for (auto _ : state) RefreshScreen(ed.ui, kRefreshFields);
}
BENCHMARK(FieldRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wv::bench

BENCHMARK_MAIN();
