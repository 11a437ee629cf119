// The undo history on a full /E store, as ratios to plain copies measured in
// the same run. An effect over all 16 MB: recording its step (the copy of
// the bytes it rewrites, and the check afterwards that it changed them) and
// undoing it, each against a memcpy of those 16 MB. A cut of the first byte:
// its step holds one byte ("held_bytes"); recording it against the cut
// itself, and undoing it (the tail moves back up, as the cut moved it down)
// against a memmove of the 16 MB tail.
#include <functional>

#include "bench/bench_support.h"
#include "document/sample_store.h"
#include "document/undo_history.h"

namespace wv::bench {
namespace {

NoisyStore& Store() {
  static NoisyStore expanded({"/E", "/C1"});
  return expanded;
}

double SecondsOf(const std::function<void()>& op) {
  const auto t0 = std::chrono::steady_clock::now();
  op();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A fresh history on the noise: no step of an earlier run is dropped or
// cleared inside a timed part.
Editor& Fresh(NoisyStore& store) {
  Editor& ed = store.Fresh();
  ed.undo.undoSteps.clear();
  ed.undo.redoSteps.clear();
  return ed;
}

double CopySeconds(std::vector<uint8_t>& to, const std::vector<uint8_t>& from, size_t bytes,
                   bool overlapping) {
  return SecondsOf([&] {
    if (overlapping)
      std::memmove(to.data() + 1, to.data(), bytes - 1);
    else
      std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  });
}

void EffectStep(benchmark::State& state) {
  NoisyStore& store = Store();
  Editor& ed = store.editor.ed;
  const size_t bytes = size_t(ed.sample.StoreCapacity);
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  double record = 0, undo = 0, copy = 0;
  for (auto _ : state) {
    Fresh(store);
    double seconds = SecondsOf([&] { RecordOverwrite(ed.undo, 0, ed.sample.StoreCapacity); });
    // The effect itself, untimed: every byte changes.
    ForEachPageRun(ed.sample, 0, ed.sample.StoreCapacity, [](uint8_t* run, int32_t n, int32_t) {
      for (int32_t i = 0; i < n; ++i) run[i] = uint8_t(run[i] ^ 0x55);
    });
    seconds += SecondsOf([&] { FinishStep(ed.undo); });
    record += seconds;
    undo += SecondsOf([&] { StepBack(ed.undo); });
    copy += CopySeconds(to, from, bytes, false);
    state.SetIterationTime(seconds);
  }
  state.counters["record_x_memcpy"] = record / copy;
  state.counters["undo_x_memcpy"] = undo / copy;
}

void CutOfTheFirstByte(benchmark::State& state) {
  NoisyStore& store = Store();
  Editor& ed = store.editor.ed;
  const size_t bytes = size_t(ed.sample.StoreCapacity);
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  double record = 0, cut = 0, undo = 0, move = 0;
  int64_t held = 0;
  for (auto _ : state) {
    Fresh(store);
    ed.sample.AreaBegin = 0, ed.sample.AreaEnd = 1;
    const double seconds = SecondsOf([&] { RecordSplice(ed.undo, 0, 1, 0); });
    record += seconds;
    cut += SecondsOf([&] { DeleteBytes(ed.sample, 0, 1); });
    FinishStep(ed.undo);
    held = int64_t(ed.undo.undoSteps.back().otherBytes.size() + ed.undo.undoSteps.back().otherBeyond.size());
    undo += SecondsOf([&] { StepBack(ed.undo); });
    move += CopySeconds(to, from, bytes, true);
    state.SetIterationTime(seconds);
  }
  state.counters["held_bytes"] = double(held);
  state.counters["record_x_cut"] = record / cut;
  state.counters["undo_x_memmove"] = undo / move;
}

BENCHMARK(EffectStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(CutOfTheFirstByte)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace wv::bench

BENCHMARK_MAIN();
