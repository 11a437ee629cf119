// The journal on a full /E store, as ratios to the same commands with it
// off, measured in the same run: an effect over all 16 MB and a cut of the
// first byte. The command itself only notes its step; the copy of what the
// step wrote comes when the editor next waits (both shown), and the writing
// is the writer thread's. And the journal's
// bytes on the disk after 100 such effects, against its bound: twice the
// sample and the undo history's bound.
#include <sys/stat.h>

#include <cstdlib>
#include <functional>

#include "bench/bench_support.h"
#include "effects/effects.h"
#include "shell/editing.h"
#include "testing/scratch_directory.h"

namespace wv::bench {
namespace {

constexpr int kEffectsOnTheDisk = 100;

NoisyStore& Store() {
  static testing::ScratchDirectory stateHome("wv-bench-state-");
  static const bool own = setenv("XDG_STATE_HOME", stateHome.Path().c_str(), 1) == 0;
  static NoisyStore expanded({"/E", "/C1"});
  (void)own;
  return expanded;
}

double SecondsOf(const std::function<void()>& op) {
  const auto t0 = std::chrono::steady_clock::now();
  op();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs on and off by turns, so both see the same machine. The journal
// takes its step at the editor's next wait, as the main loop gives it: timed
// apart, as "settle" (the copy of what the step wrote).
void OnAgainstOff(benchmark::State& state, const std::function<void(Editor&)>& prepare,
                  const std::function<void(Editor&)>& command) {
  NoisyStore& store = Store();
  Editor& ed = store.editor.ed;
  double on = 0, off = 0, settle = 0;
  // The journal started beforehand: the first change after a load or a
  // save copies the sample it starts from, once, and that is not timed here.
  store.Fresh();
  ed.undo.journal = &ed.journal;
  prepare(ed);
  command(ed);
  ed.journal.NoteValues();
  for (auto _ : state) {
    for (const bool journal : {true, false}) {
      store.Fresh();
      ReleaseHistory(ed.undo);
      prepare(ed);
      ed.undo.journal = journal ? &ed.journal : nullptr;
      // The writer done with the run before, so neither run shares the
      // machine with it: a user's commands come far slower than these.
      ed.journal.Sync();
      const double seconds = SecondsOf([&] { command(ed); });
      (journal ? on : off) += seconds;
      if (!journal) continue;
      settle += SecondsOf([&] { ed.journal.NoteValues(); });
      state.SetIterationTime(seconds);
    }
  }
  ed.journal.Remove();
  state.counters["on_x_off"] = on / off;
  state.counters["with_settle_x_off"] = (on + settle) / off;
}

void EffectOverTheStore(benchmark::State& state) {
  OnAgainstOff(
      state, [](Editor& ed) { ed.sample.AreaBegin = 0, ed.sample.AreaEnd = ed.sample.EditLen; },
      [](Editor& ed) { ApplyEffect(ed.sample, ed.undo, ed.ui, 'N'); });
}

void CutOfTheFirstByte(benchmark::State& state) {
  OnAgainstOff(
      state, [](Editor& ed) { ed.sample.AreaBegin = 0, ed.sample.AreaEnd = 1; },
      [](Editor& ed) { CutArea(ed); });
}

void JournalOnTheDisk(benchmark::State& state) {
  NoisyStore& store = Store();
  Editor& ed = store.editor.ed;
  int64_t bytes = 0;
  for (auto _ : state) {
    store.Fresh();
    ReleaseHistory(ed.undo);
    ed.undo.journal = &ed.journal;
    ed.sample.AreaBegin = 0, ed.sample.AreaEnd = ed.sample.EditLen;
    const double seconds = SecondsOf([&] {
      for (int i = 0; i < kEffectsOnTheDisk; ++i) {
        ApplyEffect(ed.sample, ed.undo, ed.ui, 'N');
        ed.journal.NoteValues();
      }
      ed.journal.Sync();
    });
    struct stat status;
    bytes = stat(ed.journal.Path().c_str(), &status) == 0 ? int64_t(status.st_blocks) * 512 : -1;
    ed.journal.Remove();
    state.SetIterationTime(seconds);
  }
  const double bound = 2.0 * ed.sample.EditLen + double(ed.undo.limitBytes);
  state.counters["journal_MB"] = double(bytes) / kBytesPerMegabyte;
  state.counters["journal_x_bound"] = double(bytes) / bound;
}

BENCHMARK(EffectOverTheStore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(CutOfTheFirstByte)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(JournalOnTheDisk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace wv::bench

BENCHMARK_MAIN();
