// Shared by the benchmark programs: a started editor on the headless machine
// and timing of an operation against a plain memcpy of the same bytes.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

// Times op() once per iteration and baseline() beside it, and reports the
// ratio of the two as the counter `counter`.
template <class Op, class Baseline>
void TimeAgainst(benchmark::State& state, const char* counter, int64_t bytes, Op op, Baseline baseline) {
  double opSeconds = 0, baselineSeconds = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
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

// TimeAgainst a plain memcpy of the same bytes: the counter "x_memcpy".
template <class Op>
void TimeAgainstMemcpy(benchmark::State& state, size_t bytes, Op op) {
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  TimeAgainst(state, "x_memcpy", int64_t(bytes), op, [&] {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  });
}

}  // namespace wv::bench
