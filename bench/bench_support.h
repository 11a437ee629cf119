// Shared by the benchmark programs: a started editor on the headless machine
// and timing of an operation against a plain memcpy of the same bytes.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/page_runs.h"
#include "frontends/headless/headless_front_end.h"
#include "frontends/program.h"
#include "testing/console.h"

namespace wv::bench {

// Prints go nowhere.
struct StartedEditor : testing::DiscardedConsole, Program<HeadlessFrontEnd> {
  explicit StartedEditor(std::vector<std::string> arguments) : Program(std::move(arguments), {}, console) {
    if (StartUp()) std::abort();
  }
};

// A started editor whose whole store holds noise, so that every effect has
// work to do, and the same noise kept aside so that every run can start from
// it rather than from what the runs before it left.
struct NoisyStore {
  explicit NoisyStore(std::vector<std::string> arguments) : editor(std::move(arguments)) {
    std::mt19937 random(1);
    noise.resize(size_t(editor.ed.sample.StoreCapacity));
    for (uint8_t& b : noise) b = uint8_t(random());
  }
  // The noise back in the store, all of it the sample, viewed whole, no area.
  Editor& Fresh() {
    Editor& ed = editor.ed;
    ForEachPageRun(ed.sample, 0, ed.sample.StoreCapacity, [&](uint8_t* bytes, int32_t n, int32_t at) {
      std::memcpy(bytes, noise.data() + at, size_t(n));
    });
    ed.sample.EditLen = ed.sample.StoreCapacity;
    ed.sample.EditFree = 0;
    ed.view.ViewBegin = 0, ed.view.ViewEnd = ed.sample.EditLen;
    ed.sample.AreaBegin = ed.sample.AreaEnd = -1;
    return ed;
  }
  StartedEditor editor;
  std::vector<uint8_t> noise;
};

// Times op() once per iteration and baseline() beside it, and reports the
// ratio of the two as the counter `counter`; prepare() runs untimed before
// each op().
using Untimed = void (*)();
template <class Op, class Baseline, class Prepare = Untimed>
void TimeAgainst(
    benchmark::State& state, const char* counter, int64_t bytes, Op op, Baseline baseline,
    Prepare prepare = [] {}) {
  double opSeconds = 0, baselineSeconds = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    prepare();
    const auto t0 = Clock::now();
    op();
    const auto t1 = Clock::now();
    baseline();
    const auto t2 = Clock::now();
    opSeconds += std::chrono::duration<double>(t1 - t0).count();
    baselineSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters[counter] = opSeconds / baselineSeconds;
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

// TimeAgainst a plain copy of the same bytes by copy(to, from, count), under
// the counter `counter`.
template <class Copy, class Op, class Prepare>
void TimeAgainstCopy(benchmark::State& state, const char* counter, Copy copy, size_t bytes, Op op,
                     Prepare prepare) {
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  TimeAgainst(
      state, counter, int64_t(bytes), op,
      [&] {
        copy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
      },
      prepare);
}

// TimeAgainst a plain memcpy of the same bytes: the counter "x_memcpy".
template <class Op, class Prepare = Untimed>
void TimeAgainstMemcpy(
    benchmark::State& state, size_t bytes, Op op, Prepare prepare = [] {}) {
  TimeAgainstCopy(
      state, "x_memcpy", [](void* to, const void* from, size_t n) { std::memcpy(to, from, n); }, bytes, op,
      prepare);
}

// TimeAgainst a plain memmove of the same bytes: the counter "x_memmove".
template <class Op, class Prepare = Untimed>
void TimeAgainstMemmove(
    benchmark::State& state, size_t bytes, Op op, Prepare prepare = [] {}) {
  TimeAgainstCopy(
      state, "x_memmove", [](void* to, const void* from, size_t n) { std::memmove(to, from, n); }, bytes, op,
      prepare);
}

}  // namespace wv::bench
