// Reading and saving a full 255-page store (/E), each as a ratio to copying
// the same file with the system's own cp.
#include <unistd.h>

#include <filesystem>

#include "bench/bench_support.h"
#include "files/sample_file.h"

namespace wv::bench {
namespace {

namespace fs = std::filesystem;

struct FullStoreOnDisk {
  FullStoreOnDisk() : editor({"/E"}) {
    directory = fs::temp_directory_path() / ("wv-files-bench-" + std::to_string(getpid()));
    fs::create_directories(directory);
    Editor& ed = editor.ed;
    std::vector<char> bytes(size_t(ed.sample.StoreCapacity));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 65536);
    std::FILE* file = std::fopen(Path("full.raw").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  ~FullStoreOnDisk() { fs::remove_all(directory); }
  std::string Path(const char* name) const { return (directory / name).string(); }
  StartedEditor editor;
  fs::path directory;
};

FullStoreOnDisk& Disk() {
  static FullStoreOnDisk disk;
  return disk;
}

// TimeAgainst "cp full.raw copy.raw": the counter "x_cp".
template <class Op>
void TimeAgainstCopy(benchmark::State& state, Op op) {
  const std::string copy = "cp '" + Disk().Path("full.raw") + "' '" + Disk().Path("copy.raw") + "'";
  TimeAgainst(state, "x_cp", Disk().editor.ed.sample.StoreCapacity, op, [&] {
    if (std::system(copy.c_str()) != 0) state.SkipWithError("cp failed");
  });
}

void ReadFullStore(benchmark::State& state) {
  Editor& ed = Disk().editor.ed;
  ed.sample.FileName = Disk().Path("full.raw");
  TimeAgainstCopy(state, [&] {
    ed.sample.EditLen = 0;
    ed.sample.EditFree = ed.sample.StoreCapacity;
    if (ReadSampleFile(ed.files) != 0 || ed.sample.EditLen != ed.sample.StoreCapacity) std::abort();
  });
}
BENCHMARK(ReadFullStore)->UseManualTime()->Unit(benchmark::kMillisecond);

// The save includes flushing the file to the disk before it replaces the
// old one; cp does not flush.
void SaveFullStore(benchmark::State& state) {
  Editor& ed = Disk().editor.ed;
  ed.sample.EditLen = ed.sample.StoreCapacity;
  ed.sample.FileName = Disk().Path("saved.raw");
  TimeAgainstCopy(state, [&] {
    if (WriteSampleFile(ed.files) != 0) std::abort();
  });
}
BENCHMARK(SaveFullStore)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wv::bench

BENCHMARK_MAIN();
