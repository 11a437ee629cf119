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

namespace {

namespace fs = std::filesystem;

constexpr int kPlayMillis = 10000, kSettleMillis = 1000;
constexpr int kSpeed = 13000;

// A private X server; its display, or "" when there is none.
struct Display {
  Display() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      dup2(fds[1], 3);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1), dup2(null, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    for (char c; read(fds[0], &c, 1) == 1 && c != '\n';) number += c;
    close(fds[0]);
  }
  ~Display() {
    if (pid > 0) kill(pid, SIGTERM), waitpid(pid, nullptr, 0);
  }
  pid_t pid = -1;
  std::string number;
};

// Runs the window on `events` in `dir`; the processor seconds it used, and
// the wall seconds from its start to its end.
struct Used {
  double cpu = 0, wall = 0;
};
Used RunWindow(const Display& display, const fs::path& dir, const std::string& events) {
  std::ofstream(dir / "run.events") << events;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("DISPLAY", (":" + display.number).c_str(), 1);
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
  Display display;
  if (display.number.empty()) {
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
