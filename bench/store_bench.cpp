// The store's hot paths over a full 255-page store (/E), each as a ratio to
// a plain memcpy of the same bytes.
#include "bench/bench_support.h"
#include "document/page_runs.h"

namespace wv::bench {
namespace {

StartedEditor& FullStore() {
  static StartedEditor editor({"/E"});
  return editor;
}

void MoveBlockWholeStore(benchmark::State& state) {
  Editor& ed = FullStore().ed;
  const int32_t count = ed.sample.StoreCapacity - 65536;
  TimeAgainstMemcpy(state, size_t(count), [&] { MoveBlock(ed.sample, 65536, 0, count); });
}
BENCHMARK(MoveBlockWholeStore)->UseManualTime()->Unit(benchmark::kMillisecond);

void FillSilenceWholeStore(benchmark::State& state) {
  Editor& ed = FullStore().ed;
  TimeAgainstMemcpy(state, size_t(ed.sample.StoreCapacity + 16), [&] { FillSilence(ed.sample); });
}
BENCHMARK(FillSilenceWholeStore)->UseManualTime()->Unit(benchmark::kMillisecond);

void FastPathByteLoop(benchmark::State& state) {
  Editor& ed = FullStore().ed;
  TimeAgainstMemcpy(state, size_t(ed.sample.StoreCapacity), [&] {
    ForEachPageRun(ed.sample, 0, ed.sample.StoreCapacity, [](uint8_t* bytes, int32_t n, int32_t) {
      for (int32_t i = 0; i < n; ++i) bytes[i] = uint8_t(bytes[i] ^ 0x80);
    });
  });
}
BENCHMARK(FastPathByteLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wv::bench

BENCHMARK_MAIN();
