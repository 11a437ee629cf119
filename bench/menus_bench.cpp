// A walk through all six menus and back to the editor, set against the
// waveform band redraw that closes every menu: the menu's own drawing should
// cost little beside it.
#include "bench/bench_support.h"
#include "frontends/script/events_file.h"
#include "ui/menus.h"
#include "ui/status_panel.h"

namespace wv::bench {
namespace {

constexpr const char* kWalk = "key RIGHT\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey ESC\n";

StartedEditor& SampleOfOnePage() {
  static StartedEditor started({});
  started.ed.sample.EditLen = 65536;
  started.ed.view.ViewBegin = 0, started.ed.view.ViewEnd = 65535;
  return started;
}

void MenuWalk(benchmark::State& state) {
  StartedEditor& editor = SampleOfOnePage();
  const std::vector<ScriptEvent> events = ParseEventsText(kWalk).events;
  for (auto _ : state) {
    editor.frontEnd.SetEvents(events);
    benchmark::DoNotOptimize(RunMenu(editor.ed.ui));
  }
}
BENCHMARK(MenuWalk)->Unit(benchmark::kMicrosecond);

void WaveformBandRedraw(benchmark::State& state) {
  StartedEditor& editor = SampleOfOnePage();
  for (auto _ : state) RefreshScreen(editor.ed.ui, kRefreshWaveform);
}
BENCHMARK(WaveformBandRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wv::bench

BENCHMARK_MAIN();
