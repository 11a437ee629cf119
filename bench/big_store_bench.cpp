// The editor's paths over a full 255-page store (/E), each as a ratio to a
// baseline timed beside it in the same run: memcpy of the same bytes for the
// loops, `dd bs=1M conv=fsync` for a save, the redraw of a 640-byte view for
// the redraw of the whole store. Whole commands, as the user runs them.
#include <unistd.h>

#include <filesystem>

#include "bench/bench_support.h"
#include "document/page_runs.h"
#include "effects/effects.h"
#include "files/sample_file.h"
#include "frontends/script/events_file.h"
#include "shell/dispatcher.h"
#include "shell/editing.h"
#include "ui/status_panel.h"

namespace wv::bench {
namespace {

namespace fs = std::filesystem;

NoisyStore& Store() {
  static NoisyStore store({"/E", "/C1"});
  return store;
}

// Times op() on the noise put back in the store (not timed) against a
// memcpy of the store's bytes.
template <class Op>
void TimeOnFreshStore(benchmark::State& state, Op op) {
  Editor& ed = Store().editor.ed;
  TimeAgainstMemcpy(
      state, size_t(ed.sample.StoreCapacity), [&] { op(ed); }, [] { Store().Fresh(); });
}

void Effect(benchmark::State& state, CommandCode code) {
  TimeOnFreshStore(state, [code](Editor& ed) { ApplyEffect(ed.sample, ed.undo, ed.ui, code); });
}
BENCHMARK_CAPTURE(Effect, To1Bit, CommandCode('!'))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Effect, AmigaToPc, CommandCode('A'))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Effect, LowPass, CommandCode('C'))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Effect, MaximumVolume, CommandCode('F'))->UseManualTime()->Unit(benchmark::kMillisecond);

// A loop or fade tool over the whole store, its prompts answered and the
// store marked by mark(), against a memmove of the store's bytes: the
// counter "x_memmove".
template <class Mark>
void TimeTool(benchmark::State& state, CommandCode code, const std::string& answers, Mark mark) {
  StartedEditor& editor = Store().editor;
  Editor& ed = editor.ed;
  TimeAgainstMemmove(
      state, size_t(ed.sample.StoreCapacity), [&] { DispatchCommand(ed, code); },
      [&] {
        mark(Store().Fresh());
        editor.frontEnd.SetEvents(ParseEventsText(answers).events);
      });
}

void LoopTool(benchmark::State& state, CommandCode code, const char* answers) {
  TimeTool(state, code, answers, [](Editor&) {});
}
BENCHMARK_CAPTURE(LoopTool, FadeIn, CommandCode('('), "")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoopTool, VolumeRamp, CommandCode('V'), "text 0\nkey ENTER\ntext 400\nkey ENTER\n")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoopTool, Reverse, CommandCode('W'), "")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoopTool, Invert, CommandCode('N'), "")->UseManualTime()->Unit(benchmark::kMillisecond);

// The crossfade at its longest: the area is the store's second half, every
// byte of it mixed with one of the first.
void CrossfadeHalfTheStore(benchmark::State& state) {
  const int32_t half = Store().editor.ed.sample.StoreCapacity / 2;
  TimeTool(state, 'X', "text " + std::to_string(half) + "\nkey ENTER\n",
           [half](Editor& ed) { ed.sample.AreaBegin = half, ed.sample.AreaEnd = 2 * half; });
}
BENCHMARK(CrossfadeHalfTheStore)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole store moves down by one byte.
void CutOneByteAtStart(benchmark::State& state) {
  TimeOnFreshStore(state, [](Editor& ed) {
    ed.sample.AreaBegin = 0, ed.sample.AreaEnd = 1;
    CutArea(ed);
  });
}
BENCHMARK(CutOneByteAtStart)->UseManualTime()->Unit(benchmark::kMillisecond);

// Start-up with /E, silence fill included, as the program starts.
void StartUpWithEms(benchmark::State& state) {
  const size_t bytes = size_t(255) * 65536;
  TimeAgainstMemcpy(state, bytes, [] { StartedEditor started({"/E"}); });
}
BENCHMARK(StartUpWithEms)->UseManualTime()->Unit(benchmark::kMillisecond);

// Saving the full store, flushed to the disk, against dd writing the same
// bytes in 1 MB blocks and flushing them: the counter "x_dd".
void SaveFullStore(benchmark::State& state) {
  Editor& ed = Store().editor.ed;
  Store().Fresh();
  const fs::path directory = fs::temp_directory_path() / ("wv-big-store-bench-" + std::to_string(getpid()));
  fs::create_directories(directory);
  const std::string source = (directory / "source.raw").string(), saved = (directory / "saved.raw").string();
  std::FILE* file = std::fopen(source.c_str(), "wb");
  std::fwrite(Store().noise.data(), 1, Store().noise.size(), file);
  std::fclose(file);
  const std::string dd =
      "dd if='" + source + "' of='" + (directory / "copy.raw").string() + "' bs=1M conv=fsync status=none";
  ed.sample.FileName = saved;
  TimeAgainst(
      state, "x_dd", ed.sample.StoreCapacity,
      [&] {
        if (WriteSampleFile(ed.files) != 0) std::abort();
      },
      [&] {
        if (std::system(dd.c_str()) != 0) state.SkipWithError("dd failed");
      });
  fs::remove_all(directory);
}
BENCHMARK(SaveFullStore)->UseManualTime()->Unit(benchmark::kMillisecond);

// A redraw over the whole store (one byte read per column, nearly every one
// in another page) against a redraw over 640 bytes: the counter "x_640".
void RedrawWholeStore(benchmark::State& state) {
  Editor& ed = Store().editor.ed;
  Store().Fresh();
  auto redraw = [&ed](int32_t end) {
    ed.view.ViewBegin = 0, ed.view.ViewEnd = end;
    RefreshScreen(ed.ui, kRefreshWaveform);
  };
  TimeAgainst(
      state, "x_640", ed.sample.StoreCapacity, [&] { redraw(ed.sample.StoreCapacity - 1); },
      [&] { redraw(639); });
}
BENCHMARK(RedrawWholeStore)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wv::bench

BENCHMARK_MAIN();
