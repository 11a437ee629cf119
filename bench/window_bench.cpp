// The window's cost while a sound plays: the real program under a private
// X server, its card SDL's disk driver in real time, playing a 10 s run;
// its processor time as a fraction of one core over the run's wall time,
// beside the same window left idle as long (the baseline). The goal is
// under 5% while playing; idle stays at 0.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/window_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPlayMillis = 10000, kSettleMillis = 1000;
constexpr int kSpeed = 13000;

// Runs the window on `events` in `dir`; the processor seconds it used, and
// the wall seconds from its start to its end.
struct Used {
  double cpu = 0, wall = 0;
};
Used RunWindow(const wv::testing::Xvfb& display, const fs::path& dir, const std::string& events) {
  std::ofstream(dir / "run.events") << events;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("DISPLAY", display.Display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1), dup2(null, 2);
    execl(WV_BINARY, WV_BINARY, "--events", "run.events", "/X1", "tone.raw", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Used used;
  used.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  used.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
             double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return used;
}

void WindowPlaying(benchmark::State& state) {
  wv::testing::Xvfb display;
  if (!display.Running()) {
    state.SkipWithError("Xvfb is needed to run the window");
    return;
  }
  const fs::path dir = fs::temp_directory_path() / ("wv-window-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  {
    std::ofstream tone(dir / "tone.raw", std::ios::binary);
    for (int i = 0; i < kSpeed; ++i) tone.put(char(uint8_t(128 + std::lround(100 * std::sin(i * 0.24)))));
  }
  const std::string settle = "wait " + std::to_string(kSettleMillis) + "\n";
  const std::string run = std::to_string(kPlayMillis);
  double playing = 0, idle = 0, playingWall = 0, idleWall = 0;
  for (auto _ : state) {
    // The start-up and the quit are in both, so the difference is the run.
    const Used p = RunWindow(display, dir, settle + "key w\nwait " + run + "\nkey x\nwait 300\nkey Q\n");
    const Used i = RunWindow(display, dir, settle + "wait " + run + "\nwait 300\nkey Q\n");
    playing += p.cpu, playingWall += p.wall, idle += i.cpu, idleWall += i.wall;
    state.SetIterationTime(p.wall);
  }
  const double seconds = kPlayMillis / 1000.0 * double(state.iterations());
  state.counters["core_while_playing"] = (playing - idle) / seconds;
  state.counters["core_idle"] = idle / idleWall;
  fs::remove_all(dir);
}
BENCHMARK(WindowPlaying)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
