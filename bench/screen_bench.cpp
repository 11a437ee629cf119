// The screen's hot paths: a full waveform redraw (level 1) at zoom 1 and
// over the whole 255-page store (/E), each against a memcpy of the bytes its
// view spans; the spectrogram's redraw of such views against the waveform's
// of the whole store; and the field refresh (level 2) that follows every
// command.
#include "bench/bench_support.h"
#include "document/page_runs.h"
#include "ui/status_panel.h"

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
// it; "x_waveform_warm": each redraw right after the same one again.
void SpectrogramRedraw(benchmark::State& state) {
  Editor& ed = NoisyStore().ed;
  const int32_t span = state.range(0) ? int32_t(state.range(0)) : ed.sample.EditLen;
  std::vector<uint8_t> from(size_t(ed.sample.EditLen), 1), to(from.size());
  const auto copyStore = [&] {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  };
  const auto seconds = [&ed](bool spectrogram, int32_t viewEnd) {
    ed.view.SpectrogramView = spectrogram;
    ed.view.ViewBegin = 0, ed.view.ViewEnd = viewEnd;
    const auto t0 = std::chrono::steady_clock::now();
    RefreshScreen(ed.ui, kRefreshWaveform);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  double spectrogram = 0, waveform = 0, spectrogramWarm = 0, waveformWarm = 0;
  for (auto _ : state) {
    copyStore();
    const double t = seconds(true, span - 1);
    spectrogram += t;
    spectrogramWarm += seconds(true, span - 1);
    copyStore();
    waveform += seconds(false, ed.sample.EditLen - 1);
    waveformWarm += seconds(false, ed.sample.EditLen - 1);
    state.SetIterationTime(t);
  }
  ed.view.SpectrogramView = false;
  state.counters["x_waveform"] = spectrogram / waveform;
  state.counters["x_waveform_warm"] = spectrogramWarm / waveformWarm;
  state.counters["zoom"] = double((span - 1) / 640 + 1);
}
BENCHMARK(SpectrogramRedraw)->Arg(640)->Arg(1 << 20)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
