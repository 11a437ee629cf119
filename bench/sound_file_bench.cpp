// Sound files and resampling at full size, each as a ratio to sox doing the
// same conversion in the same run (counter "x_sox"; below 0.5 is twice as
// fast as sox).
#include <unistd.h>

#include <filesystem>

#include "bench/bench_support.h"
#include "files/resample_command.h"
#include "files/sample_file.h"

namespace wv::bench {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kSampleBytes = 16000000;           // 16 MB of 8-bit mono
constexpr int32_t kStereoFrames = kSampleBytes / 4;  // 16 MB of 16-bit stereo
constexpr int32_t kFileRate = 22050;
constexpr int32_t kResampledRate = 16000;

// The words joined by blanks; appended piece by piece, as GCC 12 warns
// falsely (-Wrestrict) on "..." + string.
std::string Words(std::initializer_list<std::string> words) {
  std::string joined;
  for (const std::string& w : words) joined.append(joined.empty() ? "" : " ").append(w);
  return joined;
}

struct SoundFilesOnDisk {
  SoundFilesOnDisk() : editor({"/E"}) {
    directory = fs::temp_directory_path() / ("wv-sound-bench-" + std::to_string(getpid()));
    fs::create_directories(directory);
    Sox(Words({"-R -r 44100 -n -b 16 -c 2", Path("stereo.wav"), "synth",
               std::to_string(kStereoFrames).append("s"), "whitenoise sine 440"}));
    Sox(Words({"-R -r", std::to_string(kFileRate), "-n -b 8 -e unsigned -c 1 -t raw", Path("mono.raw"),
               "synth", std::to_string(kSampleBytes).append("s"), "sine 300 sine 2000 remix 1,2 vol 0.45"}));
  }
  ~SoundFilesOnDisk() { fs::remove_all(directory); }
  std::string Path(const char* name) const {
    return std::string("'").append((directory / name).string()).append("'");
  }
  static void Sox(const std::string& arguments) {
    if (std::system(Words({"sox", arguments}).c_str()) != 0) std::abort();
  }
  // The mono sample in the store, at its rate.
  void LoadMono() {
    Editor& ed = editor.ed;
    ed.sample.EditLen = 0;
    ed.sample.EditFree = ed.sample.StoreCapacity;
    ed.sample.FileName = (directory / "mono.raw").string();
    if (ReadSampleFile(ed.files) != 0 || ed.sample.EditLen != kSampleBytes) std::abort();
    ed.sample.Speed = kFileRate;
  }
  StartedEditor editor;
  fs::path directory;
};

SoundFilesOnDisk& Disk() {
  static SoundFilesOnDisk disk;
  return disk;
}

template <class Op>
void TimeAgainstSox(benchmark::State& state, int64_t bytes, const std::string& soxArguments, Op op) {
  TimeAgainst(state, "x_sox", bytes, op, [&] { SoundFilesOnDisk::Sox(soxArguments); });
}

// Decoding, averaging the channels and converting to bytes; sox does the
// same into a file it throws away.
void DecodeStereoWave(benchmark::State& state) {
  Editor& ed = Disk().editor.ed;
  TimeAgainstSox(state, int64_t(kStereoFrames) * 4,
                 Words({Disk().Path("stereo.wav"), "-D -c 1 -b 8 -e unsigned -t raw /dev/null"}), [&] {
                   ed.sample.EditLen = 0;
                   ed.sample.EditFree = ed.sample.StoreCapacity;
                   ed.sample.FileName = (Disk().directory / "stereo.wav").string();
                   if (ReadSampleFile(ed.files) != 0 || ed.sample.EditLen != kStereoFrames) std::abort();
                 });
}
BENCHMARK(DecodeStereoWave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The save flushes the file to the disk before it replaces the old one; sox
// does not flush.
void SaveByteWave(benchmark::State& state) {
  Disk().LoadMono();
  Editor& ed = Disk().editor.ed;
  ed.sample.FileName = (Disk().directory / "saved.wav").string();
  TimeAgainstSox(
      state, kSampleBytes,
      Words({"-t u8 -r", std::to_string(kFileRate), "-c 1", Disk().Path("mono.raw"), Disk().Path("sox.wav")}),
      [&] {
        if (WriteSampleFile(ed.files) != 0) std::abort();
      });
}
BENCHMARK(SaveByteWave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Both at libsoxr's and sox's high quality.
void Resample16Megabytes(benchmark::State& state) {
  Editor& ed = Disk().editor.ed;
  Disk().LoadMono();
  TimeAgainstSox(state, kSampleBytes,
                 Words({"-D -t u8 -r", std::to_string(kFileRate), "-c 1", Disk().Path("mono.raw"),
                        "-t u8 /dev/null rate -h", std::to_string(kResampledRate)}),
                 [&] {
                   ed.sample.EditLen = kSampleBytes;
                   ed.sample.EditFree = ed.sample.StoreCapacity - kSampleBytes;
                   ed.sample.Speed = kFileRate;
                   if (ResampleTo(ed.files, kResampledRate) != ResampleOutcome::Done) std::abort();
                 });
}
BENCHMARK(Resample16Megabytes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace wv::bench

BENCHMARK_MAIN();
