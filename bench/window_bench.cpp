// The window's cost while a sound plays and while it records: the real
// program under a private X server, its card SDL's disk driver in real time,
// for a 10 s run; its processor time as a fraction of one core, beside the
// same window left idle as long (the baseline). Idle is the idle window
// beside one that starts and quits at once. The X server's share of the run
// (what showing the pictures costs it) is counted apart. The goal is under 5%
// while playing or recording; idle stays at 0.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/private_display.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRunMillis = 10000, kSettleMillis = 1000;
constexpr int kSpeed = 13000;
constexpr int kInputRate = 44100;

// Processor seconds a process has used, from /proc (the X server is not
// our child, so its use is read there).
double ProcessSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  // The name in brackets holds no blank for Xvfb; fields 14 and 15 are the
  // user and system clock ticks.
  for (int i = 1; i < 14 && stat >> field; ++i) {
  }
  double user = 0, system = 0;
  stat >> user >> system;
  return (user + system) / double(sysconf(_SC_CLK_TCK));
}

// The processor seconds the window used on `events` in `dir`, and those the
// X server used meanwhile.
struct Used {
  double window = 0, server = 0;
  Used operator-(const Used& o) const { return {window - o.window, server - o.server}; }
};
Used RunWindow(const wv::testing::Xvfb& display, const fs::path& dir, const std::string& events) {
  std::ofstream(dir / "run.events") << events;
  const double serverBefore = ProcessSeconds(display.Pid());
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("DISPLAY", display.Display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIOFILEIN", "in.raw", 1);
    setenv("XDG_STATE_HOME", fs::absolute("state").c_str(), 1);  // where a recording left unsaved goes
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1), dup2(null, 2);
    execl(WV_BINARY, WV_BINARY, "--events", "run.events", "/X1", "tone.raw", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Used used;
  used.window = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  used.server = ProcessSeconds(display.Pid()) - serverBefore;
  return used;
}

void WriteFixtures(const fs::path& dir) {
  std::ofstream tone(dir / "tone.raw", std::ios::binary);
  for (int i = 0; i < kSpeed; ++i) tone.put(char(uint8_t(128 + std::lround(100 * std::sin(i * 0.24)))));
  // What the microphone hears: a 16-bit tone, longer than the recording.
  std::ofstream input(dir / "in.raw", std::ios::binary);
  for (int i = 0; i < kInputRate * (kRunMillis / 1000 + 5); ++i) {
    const auto v = uint16_t(int16_t(std::lround(20000 * std::sin(2 * M_PI * 700 * i / kInputRate))));
    input.put(char(v & 0xFF)).put(char(v >> 8));
  }
}

void Window(benchmark::State& state) {
  const std::string missing = wv::testing::Xvfb::Missing();
  if (!missing.empty()) return state.SkipWithError(missing.c_str());
  wv::testing::Xvfb display;
  if (!display.Start()) return state.SkipWithError("Xvfb did not start");
  const fs::path dir = fs::temp_directory_path() / ("wv-window-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  WriteFixtures(dir);
  // The start-up and the quit are in all of them, so the differences are the runs.
  const std::string settle = "wait " + std::to_string(kSettleMillis) + "\n";
  const std::string run = "wait " + std::to_string(kRunMillis) + "\n";
  const std::string quit = "wait 300\nkey Q\n";
  Used playing, recording, idle, started;
  for (auto _ : state) {
    started = RunWindow(display, dir, settle + quit);
    idle = RunWindow(display, dir, settle + run + quit);
    playing = RunWindow(display, dir, settle + "key w\n" + run + "key x\n" + quit) - idle;
    // A sample recorded is not saved: the quit keeps it as unsaved work.
    recording = RunWindow(display, dir, settle + "key 0\n" + run + "key x\n" + quit) - idle;
    idle = idle - started;
    state.SetIterationTime(kRunMillis / 1000.0);
  }
  const double seconds = kRunMillis / 1000.0;
  state.counters["core_while_playing"] = playing.window / seconds;
  state.counters["core_while_recording"] = recording.window / seconds;
  state.counters["core_idle"] = idle.window / seconds;
  state.counters["x_server_while_playing"] = playing.server / seconds;
  state.counters["x_server_while_recording"] = recording.server / seconds;
  fs::remove_all(dir);
}
BENCHMARK(Window)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
