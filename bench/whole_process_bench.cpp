// The program as a batch job meets it: whole processes of the real binary,
// every run pinned to one processor, five paired runs of wv and of a
// reference, the median of their ratios as the counter "x_<reference>"
// beside its goal ("goal"). A fresh process pays every fixed cost: the
// loader, the first touch of every page, the disk.
//   headless start-up, an empty events file, against `sox -n -n trim 0 0`
//   (goal 2), and with /E (goal 2.5);
//   load and save of a 16 MB unsigned 8-bit mono WAV against the same bytes
//   as a raw file (goal 1.2) and against `dd bs=1M conv=fsync` (goal 2.5);
//   a 32 MB 16-bit stereo 44.1 kHz WAV saved as 8-bit against sox (goal 0.5);
//   an effect over a full /E store with undo against the same with
//   --undo-mb 0 (goal 1.1).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kPairedRuns = 5;
constexpr int kEightBitBytes = 16000000;     // 16 MB of unsigned 8-bit mono
constexpr int kStereoFrames = 32000000 / 4;  // 32 MB of 16-bit stereo
constexpr int32_t kFullStore = 16711664;     // 255 pages of 64 KB, less 16 bytes
constexpr const char* kEightBitRate = "22050";

// A command's words; the first names the program (searched for in PATH).
using Command = std::vector<std::string>;

struct Scratch {
  Scratch() : directory(fs::temp_directory_path() / ("wv-whole-process-bench-" + std::to_string(getpid()))) {
    fs::create_directories(directory / "state");
    // Unsaved work is kept here, not in the user's state directory.
    setenv("XDG_STATE_HOME", (directory / "state").c_str(), 1);
    unsetenv("WV");
  }
  ~Scratch() { fs::remove_all(directory); }
  std::string Path(const std::string& name) const { return (directory / name).string(); }
  void Write(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }
  fs::path directory;
};

Scratch& Files() {
  static Scratch scratch;
  return scratch;
}

// The seconds the command takes, from its start to its end, its output
// going nowhere; aborts when it fails.
double Seconds(const Command& command) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  int status = 0;
  const bool ran = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                   waitpid(child, &status, 0) == child;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  if (!ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return seconds;
}

void Run(const Command& command) { Seconds(command); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// wv and the reference, one after the other, kPairedRuns times after a run
// of each that warms the disk's cache.
void Paired(benchmark::State& state, const char* reference, double goal, const Command& wv,
            const Command& baseline) {
  std::vector<double> ratios, wvSeconds, baselineSeconds;
  for (auto _ : state) {
    Run(wv), Run(baseline);
    for (int i = 0; i < kPairedRuns; ++i) {
      wvSeconds.push_back(Seconds(wv));
      baselineSeconds.push_back(Seconds(baseline));
      ratios.push_back(wvSeconds.back() / baselineSeconds.back());
    }
    state.SetIterationTime(Median(wvSeconds));
  }
  state.counters[std::string("x_") + reference] = Median(ratios);
  state.counters["goal"] = goal;
  state.counters["wv_ms"] = Median(wvSeconds) * 1000;
  state.counters[std::string(reference) + "_ms"] = Median(baselineSeconds) * 1000;
}

Command Headless(std::initializer_list<std::string> words) {
  Command command = {WV_BINARY, "--headless", "--quiet"};
  command.insert(command.end(), words);
  return command;
}

const Command kSoxDoingNothing = {"sox", "-n", "-n", "trim", "0", "0"};

void StartUp(benchmark::State& state) {
  Files().Write("empty.events", "");
  Paired(state, "sox", 2, Headless({"--events", Files().Path("empty.events")}), kSoxDoingNothing);
}
BENCHMARK(StartUp)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void StartUpWithEms(benchmark::State& state) {
  Files().Write("empty.events", "");
  Paired(state, "sox", 2.5, Headless({"--events", Files().Path("empty.events"), "/E"}), kSoxDoingNothing);
}
BENCHMARK(StartUpWithEms)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Loads `input` with /E and saves it as `output`, over a file of that name
// left by the run before (so the question that asks first is answered).
Command LoadAndSave(const std::string& input, const std::string& output) {
  Files().Write(output, "");
  const std::string events = output + ".events";
  Files().Write(events, "key s\ntext " + Files().Path(output) + "\nkey ENTER\nkey y\n");
  return Headless({"--events", Files().Path(events), "/E", Files().Path(input)});
}

// The 8-bit sound as a raw file and the same bytes as a WAV file.
void MakeEightBitFiles() {
  if (fs::exists(Files().Path("byte.wav"))) return;
  Run({"sox",      "-R",
       "-r",       kEightBitRate,
       "-n",       "-b",
       "8",        "-e",
       "unsigned", "-c",
       "1",        "-t",
       "raw",      Files().Path("byte.raw"),
       "synth",    std::to_string(kEightBitBytes) + "s",
       "sine",     "300",
       "sine",     "2000",
       "remix",    "1,2",
       "vol",      "0.45"});
  Run({"sox", "-t", "u8", "-r", kEightBitRate, "-c", "1", Files().Path("byte.raw"),
       Files().Path("byte.wav")});
}

void EightBitWaveAgainstRaw(benchmark::State& state) {
  MakeEightBitFiles();
  Paired(state, "raw", 1.2, LoadAndSave("byte.wav", "saved.wav"), LoadAndSave("byte.raw", "saved.raw"));
}
BENCHMARK(EightBitWaveAgainstRaw)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void EightBitWaveAgainstDd(benchmark::State& state) {
  MakeEightBitFiles();
  Paired(state, "dd", 2.5, LoadAndSave("byte.wav", "saved.wav"),
         {"dd", "if=" + Files().Path("byte.wav"), "of=" + Files().Path("copied.wav"), "bs=1M", "conv=fsync",
          "status=none"});
}
BENCHMARK(EightBitWaveAgainstDd)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Channels averaged, no dither, 8-bit unsigned out: what wv does by default.
void StereoWaveToEightBits(benchmark::State& state) {
  Run({"sox", "-R", "-r", "44100", "-n", "-b", "16", "-c", "2", Files().Path("stereo.wav"), "synth",
       std::to_string(kStereoFrames) + "s", "whitenoise", "sine", "440", "vol", "0.5"});
  Paired(state, "sox", 0.5, LoadAndSave("stereo.wav", "eight.wav"),
         {"sox", Files().Path("stereo.wav"), "-D", "-c", "1", "-b", "8", "-e", "unsigned",
          Files().Path("sox-eight.wav")});
}
BENCHMARK(StereoWaveToEightBits)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Every byte of the store changes; the run ends keeping the work.
void EffectWithUndo(benchmark::State& state) {
  std::string noise(size_t(kFullStore), '\0');
  uint32_t x = 1;
  for (char& b : noise) x = x * 1664525 + 1013904223, b = char(x >> 24);
  Files().Write("full.raw", noise);
  Files().Write("effect.events", "key D\n");
  const std::string events = Files().Path("effect.events"), full = Files().Path("full.raw");
  Paired(state, "no_undo", 1.1, Headless({"--events", events, "/E", full}),
         Headless({"--undo-mb", "0", "--events", events, "/E", full}));
}
BENCHMARK(EffectWithUndo)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Every run on one processor: the last this process may use.
void PinToOneProcessor() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
    return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  PinToOneProcessor();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
