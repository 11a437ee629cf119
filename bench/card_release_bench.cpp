// The time from a key to the first sample of its sound at the sound card,
// when the card was let go in the quiet before the key and is taken again for
// it, beside the same key while the card is still held (the baseline): the
// real program under a private X server, its card SDL's disk driver in real
// time, 20 tries of each. A key's moment is its line in the key log, written
// as the key reaches the machine; the card's is where the sound's first
// sample lies in the driver's file, timed by the file's growth: the driver
// writes each buffer as the card would start playing it and the C library
// hands them on a few at a time, so a byte's moment lies between those of
// the two hand-overs around it. Taking the card again begins the file
// afresh. The goal is 30 ms at most.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/private_display.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kTries = 20;
// Longer than the five seconds a card is kept in the quiet, after a run
// and its tail (a second at most); then long enough for that tail again.
constexpr int kQuietMillis = 7000, kHeldMillis = 1500;
constexpr int kSpeed = 13000;
constexpr int kToneBytes = kSpeed / 5;
constexpr auto kPollEvery = std::chrono::microseconds(100);
constexpr double kMillisPerSecond = 1000;

uint64_t SizeOf(const fs::path& file) {
  struct stat s {};
  return stat(file.c_str(), &s) == 0 ? uint64_t(s.st_size) : 0;
}

// One file the disk driver wrote, from the card's opening to its release:
// when each size was first seen, and its bytes.
struct CardStream {
  std::vector<std::pair<double, uint64_t>> growth;
  std::string bytes;

  double Began() const { return growth.front().first; }
  // The moment the byte at `offset` was written: between the hand-overs
  // around it, as the driver writes at an even pace.
  double WrittenAt(uint64_t offset) const {
    for (size_t i = 1; i < growth.size(); ++i) {
      const auto [t0, s0] = growth[i - 1];
      const auto [t1, s1] = growth[i];
      if (offset < s1) return t0 + (t1 - t0) * double(offset - s0) / double(s1 - s0);
    }
    return growth.back().first;
  }
  uint64_t SizeAt(double moment) const {
    uint64_t size = 0;
    for (const auto& [t, s] : growth)
      if (t <= moment) size = s;
    return size;
  }
  // The first sample that is not silence at `offset` or after; the end when none.
  uint64_t FirstSound(uint64_t offset) const {
    for (offset &= ~uint64_t(1); offset + 1 < bytes.size(); offset += 2)
      if (bytes[offset] || bytes[offset + 1]) return offset;
    return bytes.size();
  }
};

// Runs the program on `events` in `dir` and watches its key log and its
// card's file until it ends: the moments of the key log's lines, and the
// card's streams.
struct Watched {
  std::vector<double> keys;
  std::vector<CardStream> streams;
};
Watched RunAndWatch(const wv::testing::Xvfb& display, const fs::path& dir) {
  const fs::path keyLog = dir / "keys.log", card = dir / "out.raw";
  const Clock::time_point start = Clock::now();
  const auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("DISPLAY", display.Display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "out.raw", 1);
    unsetenv("SDL_DISKAUDIODELAY");
    setenv("XDG_STATE_HOME", fs::absolute("state").c_str(),
           1);  // unsaved work stays in the scratch directory
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1), dup2(null, 2);
    execl(WV_BINARY, WV_BINARY, "--key-log", "keys.log", "--events", "run.events", "/X1", "tone.raw",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  Watched w;
  uint64_t logSize = 0, cardSize = 0;
  bool cardClosed = true;
  double cardStill = 0;
  int status = 0;
  const auto readCard = [&] {
    std::ifstream in(card, std::ios::binary);
    w.streams.back().bytes.assign(std::istreambuf_iterator<char>(in), {});
    cardClosed = true;
  };
  while (waitpid(pid, &status, WNOHANG) == 0) {
    const double now = seconds();
    if (const uint64_t size = SizeOf(keyLog); size != logSize) logSize = size, w.keys.push_back(now);
    const uint64_t size = SizeOf(card);
    if (fs::exists(card) && (size < cardSize || w.streams.empty())) {
      w.streams.emplace_back().growth.push_back({now, 0});
      cardSize = 0, cardClosed = false, cardStill = now;
    }
    if (size > cardSize) w.streams.back().growth.push_back({now, size}), cardSize = size, cardStill = now;
    // A file that stands still for a second is closed: the card was let go.
    if (!cardClosed && now - cardStill > 1) readCard();
    std::this_thread::sleep_for(kPollEvery);
  }
  if (!cardClosed) readCard();
  return w;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void CardRelease(benchmark::State& state) {
  const std::string missing = wv::testing::Xvfb::Missing();
  if (!missing.empty()) return state.SkipWithError(missing.c_str());
  wv::testing::Xvfb display;
  if (!display.Start()) return state.SkipWithError("Xvfb did not start");
  const fs::path dir = fs::temp_directory_path() / ("wv-card-release-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream tone(dir / "tone.raw", std::ios::binary);
  for (int i = 0; i < kToneBytes; ++i) tone.put(char(uint8_t(128 + std::lround(100 * std::sin(i * 0.24)))));
  tone.close();
  // Loop off; then each try: a key after the quiet, and one while the card is held.
  std::ostringstream events;
  events << "key k\n";
  for (int i = 0; i < kTries; ++i)
    events << "wait " << kQuietMillis << "\nkey w\nwait " << kHeldMillis << "\nkey w\n";
  events << "wait " << kHeldMillis << "\nkey Q\n";
  std::ofstream(dir / "run.events") << events.str();

  std::vector<double> taken, held;
  for (auto _ : state) {
    const Watched w = RunAndWatch(display, dir);
    if (w.keys.size() != size_t(2 * kTries + 2)) return state.SkipWithError("the key log missed keys");
    for (size_t k = 1; k + 1 < w.keys.size(); ++k) {
      const double key = w.keys[k];
      const bool afterQuiet = k % 2 == 1;
      // Taken again: the stream the key began; held: the one it came in.
      const auto stream = std::find_if(w.streams.rbegin(), w.streams.rend(), [&](const CardStream& s) {
        return afterQuiet ? s.Began() <= key + 1 : s.Began() <= key;
      });
      if (stream == w.streams.rend() || (afterQuiet && stream->Began() < key))
        return state.SkipWithError("the card was not taken again for a key");
      const uint64_t sound = stream->FirstSound(afterQuiet ? 0 : stream->SizeAt(key));
      if (sound >= stream->bytes.size()) return state.SkipWithError("a key's sound did not reach the card");
      (afterQuiet ? taken : held).push_back((stream->WrittenAt(sound) - key) * kMillisPerSecond);
    }
    state.SetIterationTime(w.keys.back() - w.keys.front());
  }
  state.counters["taken_again_median_ms"] = Median(taken);
  state.counters["taken_again_max_ms"] = *std::max_element(taken.begin(), taken.end());
  state.counters["held_median_ms"] = Median(held);
  state.counters["held_max_ms"] = *std::max_element(held.begin(), held.end());
  state.counters["taken_again_to_held"] = Median(taken) / Median(held);
  fs::remove_all(dir);
}
BENCHMARK(CardRelease)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
