// The program under the limits a machine or a hostile file sets: too little
// address space, a file size limit, inputs that never end, sound that would
// convert into gigabytes. Each run ends as its table row says: no abort, no
// signal, the work kept.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/undo_history.h"
#include "frontends/wav_file.h"
#include "shell/dispatcher.h"
#include "tests/editor_fixture.h"
#include "tests/run_wv.h"
#include "tests/sample_bytes.h"

namespace wv {
namespace {

namespace fs = std::filesystem;
using testing::RunWv;
using testing::ScratchDirectory;
using testing::StateValue;
using testing::WvStart;

// The address sanitizer's shadow memory takes terabytes of addresses, so no
// address-space limit leaves a sanitized program room to start.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceCanBeLimited = false;
#else
constexpr bool kAddressSpaceCanBeLimited = true;
#endif

constexpr int kFine = 0, kMachineRefused = 1, kBadScript = 2, kErrorShown = 3;
constexpr const char* kTooBig = "File too big, rest not loaded! Press a key...";
constexpr const char* kWriteError = "Write error! Press a key...";
constexpr uint32_t kHighestRate = 60000;
constexpr int32_t kExpandedCapacity = 16711664;  // 255 pages of 64 KB, less 16 bytes
constexpr uint64_t kGigabyte = uint64_t(1) << 30;

// The inputs a row names, made in its scratch directory.
void MakeInput(const ScratchDirectory& dir, const std::string& name) {
  const std::string path = (dir / name).string();
  auto wave = [&](uint32_t rate, size_t frames) {
    WavWriter wav;
    ASSERT_TRUE(wav.Open(path, rate));
    std::vector<int16_t> values(frames);
    for (size_t i = 0; i < frames; ++i) values[i] = int16_t((i % 50) * 400);
    wav.Write(values.data(), values.size());
    ASSERT_TRUE(wav.Close());
  };
  if (name == "slow.wav") {
    // More frames than the decoder reads at a time, which were converted
    // whole: 60000 values each.
    wave(1, 20000);
  } else if (name == "fast.wav") {
    wave(kHighestRate, 1000);
  } else if (name == "gigabyte.bin") {
    // Sparse: a gigabyte of zero bytes, and not one newline, that takes no disk.
    std::ofstream{path};
    fs::resize_file(path, kGigabyte);
  } else if (name == "full.raw") {
    // A whole EMS store of bytes that the sign flip of `A` never makes silence.
    dir.WriteFile(name, std::string(size_t(kExpandedCapacity), '\x01'));
  } else if (name == "ten.raw") {
    dir.WriteFile(name, std::string(10000, '\x40'));
  } else if (name == "channels.wav") {
    // 1024 channels of floats: 16384 of its frames would take 128 MB.
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1024;
    info.format = SF_FORMAT_WAVEX | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(file) << sf_strerror(nullptr);
    const std::vector<float> frames(size_t(info.channels) * 300, 0.25f);
    sf_writef_float(file, frames.data(), 300);
    ASSERT_EQ(sf_close(file), 0);
  } else {
    FAIL() << "no input " << name;
  }
}

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

struct Bound {
  const char* name;
  std::vector<std::string> inputs;  // made first (see MakeInput)
  std::string limits;               // prlimit options
  std::vector<std::string> arguments;
  std::string events;        // the events file
  std::string inputCommand;  // standard input, when it comes from a command
  int status;
  const char* message;  // on standard error, when any
  // The state file the events write last, when the run gets there, and one
  // of its values.
  const char* state;
  const char* stateName;
  const char* stateValue;
  const char* absent = nullptr;  // a file the run must not leave
};

const Bound kBounds[] = {
    // A merge from 1 Hz asked for every frame's 60000 bytes at once.
    {"MergeFromOneHertzFillsTheStoreAndSaysTheRestIsNotLoaded",
     {"slow.wav", "fast.wav"},
     "--as=1000000000",
     {"fast.wav"},
     "key y\ntext slow.wav\nkey ENTER\nkey SPACE\nstate s.json\n",
     "",
     kErrorShown,
     kTooBig,
     "s.json",
     "EditLen",
     "1048560"},
    {"ACommandLineFileAfterTheFirstIsMergedTheSameWay",
     {"slow.wav", "fast.wav"},
     "--as=1000000000",
     {"fast.wav", "slow.wav"},
     "key SPACE\nstate s.json\n",
     "",
     kErrorShown,
     kTooBig,
     "s.json",
     "EditLen",
     "1048560"},
    // A frame of many channels makes the decoder's steps shorter, not larger.
    {"AWaveOfAThousandChannelsIsReadInSmallSteps",
     {"channels.wav"},
     "--as=150000000",
     {"channels.wav"},
     "state s.json\n",
     "",
     kFine,
     nullptr,
     "s.json",
     "EditLen",
     "300"},
    // S from Speed 1 to 60000: refused before anything is converted.
    {"AResampleThatCannotFitIsRefusedUnconverted",
     {"slow.wav"},
     "--as=1000000000",
     {"slow.wav"},
     "key S\ntext 60000\nkey ENTER\nkey SPACE\nstate s.json\n",
     "",
     kFine,
     nullptr,
     "s.json",
     "Speed",
     "1"},
    // An events line takes no more than 64 KB before it is malformed.
    {"AnEventsFileWithoutNewlinesIsMalformedAtItsFirstLine",
     {"gigabyte.bin"},
     "--as=512000000",
     {"--events", "gigabyte.bin"},
     "",
     "",
     kBadScript,
     "wv: events file line 1: line longer than 64 KB",
     nullptr,
     nullptr,
     nullptr},
    // Events are read as they are played: a script far larger than the
    // memory the program may have runs to its end.
    {"EventsFromAStreamLargerThanMemoryArePlayedToTheirEnd",
     {},
     "--as=200000000",
     {"--events", "-"},
     "",
     "{ yes 'key LEFT  # a comment that makes the line take some room, to the end" + std::string(900, '.') +
         "' | head -n 150000; echo 'state s.json'; }",
     kFine,
     nullptr,
     "s.json",
     "Pos",
     "0"},
    // A script that never ends: keys typed ahead wait while a line's worth
    // is in the buffer, so the program gets to take them.
    {"AnEndlessScriptIsPlayedAsTheProgramTakesIt",
     {},
     "--as=200000000",
     {"--events", "-"},
     "",
     "printf 'state s.json\\nkey Q\\n'; yes 'key LEFT'",
     kFine,
     nullptr,
     "s.json",
     "EditLen",
     "0"},
    // --audio-in is read as the digitizer takes it.
    {"ARecordingFromAGigabyteInputTakesItsBytesAsTheyCome",
     {"gigabyte.bin"},
     "--as=512000000",
     {"--audio-in", "gigabyte.bin"},
     "key 0\nwait 200\nkey x\nwait 10\nstate s.json\n",
     "",
     kFine,
     nullptr,
     "s.json",
     "Speed",
     "13000"},
    {"AnEmsPoolBeyondTheAddressSpaceIsRefusedAtStart",
     {},
     "--as=512000000",
     {"--ems-kb", "600000", "/E"},
     "state s.json\n",
     "",
     kMachineRefused,
     "wv: no room for an expanded-memory pool of 600000 KB (--ems-kb)",
     nullptr,
     nullptr,
     nullptr,
     "s.json"},
    // The largest pool costs no more to start than the default one: once
    // its bookkeeping took 40 seconds.
    {"TheLargestEmsPoolStartsAtOnce",
     {},
     "--cpu=10",
     {"--ems-kb", "4294967295", "/E"},
     "state s.json\n",
     "",
     kFine,
     nullptr,
     "s.json",
     "StoreCapacity",
     "16711664"},
    // 16 MB steps under the default bound of 256 MB: memory runs out
    // first. The question comes instead of an abort (`n` answers it, or
    // selects all), and the work is kept at the end.
    {"UndoStepsBeyondMemoryAreAskedAboutAndTheWorkIsKept",
     {"full.raw"},
     "--as=300000000",
     {"/E", "full.raw"},
     Repeated("key A\nkey n\n", 24) + "state s.json\n",
     "",
     kFine,
     "wv: unsaved work kept in ",
     "s.json",
     "EditLen",
     "16711664"},
    // A save writes the sound from the store: the file is never whole in memory.
    {"ASaveOfTheFullStoreTakesNoCopyOfIt",
     {"full.raw"},
     "--as=50000000",
     {"/E", "full.raw"},
     "key s\ntext out.wav\nkey ENTER\nstate s.json\n",
     "",
     kFine,
     nullptr,
     "s.json",
     "FileName",
     "\"out.wav\""},
    // The write fails and says so; nothing is left of it.
    {"ASavePastTheFileSizeLimitIsAWriteError",
     {"ten.raw"},
     "--fsize=4096",
     {"ten.raw"},
     "key s\ntext out.raw\nkey ENTER\nkey SPACE\nstate s.json\n",
     "",
     kErrorShown,
     kWriteError,
     "s.json",
     "FileName",
     "\"ten.raw\"",
     "out.raw"},
};

void PrintTo(const Bound& bound, std::ostream* out) { *out << bound.name; }

class ResourceBounds : public ::testing::TestWithParam<Bound> {};

TEST_P(ResourceBounds, TheRunEndsAsItsRowSays) {
  const Bound& c = GetParam();
  if (!kAddressSpaceCanBeLimited && c.limits.starts_with("--as"))
    GTEST_SKIP() << "no address-space limit under the address sanitizer";
  ScratchDirectory dir;
  for (const std::string& input : c.inputs) ASSERT_NO_FATAL_FAILURE(MakeInput(dir, input));
  WvStart start;
  start.limits = c.limits;
  start.inputCommand = c.inputCommand;
  // Unsaved work is kept in the scratch directory.
  start.environment = "XDG_STATE_HOME=" + (dir / "state").string();
  const auto run = RunWv(dir, c.arguments, c.events, start);
  EXPECT_EQ(run.exitStatus, c.status) << run.standardError.substr(0, 300);
  if (c.message) {
    EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
  }
  if (c.state) {
    ASSERT_TRUE(fs::exists(dir / c.state)) << "the run ended before its script did";
    EXPECT_EQ(StateValue(dir.ReadFile(c.state), c.stateName), c.stateValue);
  }
  if (c.absent) {
    EXPECT_FALSE(fs::exists(dir / c.absent));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ResourceBounds, ::testing::ValuesIn(kBounds),
                         [](const auto& info) { return std::string(info.param.name); });

// Redo of a cleared store must take the whole store's bytes back out of it;
// under a limit that leaves no room for them, it changes nothing, and once
// the room is there it works. In a child, whose address space is limited.
// The history's pool keeps the room a step gave back: this one is sized by
// a bound of 1 MB at its first large step, and the room it has beyond that
// is taken here, so the store's bytes come from the heap, which the limit
// decides.
int RedoUnderALimit() {
  // Every large block straight from the kernel, so the limit decides.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  testing::HeadlessEditor wv({"/E"});
  if (wv.Start()) return 10;
  // The history alone: the journal's own copies are no part of this.
  wv.ed.undo.journal = nullptr;
  const std::vector<uint8_t> sample = testing::RandomBytes(size_t(kExpandedCapacity), 1);
  testing::LoadBytes(wv.ed, sample);
  wv.ed.undo.limitBytes = kBytesPerMegabyte;
  if (!RecordOverwrite(wv.ed.undo, 0, kBytesPerMegabyte / 2)) return 17;
  AbandonStep(wv.ed.undo);
  wv.ed.undo.pool.Allocate(size_t(kExpandedCapacity));
  wv.ed.undo.limitBytes = kDefaultUndoMegabytes * kBytesPerMegabyte;
  DispatchCommand(wv.ed, '_');
  if (wv.ed.sample.EditLen != 0 || !StepBack(wv.ed.undo)) return 11;
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  statm >> pages;
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  const rlim_t unlimited = limit.rlim_cur;
  limit.rlim_cur = rlim_t(pages * uint64_t(sysconf(_SC_PAGESIZE)) + (1 << 20));
  if (setrlimit(RLIMIT_AS, &limit) != 0) return 12;
  if (StepForward(wv.ed.undo)) return 13;
  if (wv.ed.sample.EditLen != kExpandedCapacity ||
      testing::GetBytes(wv.ed, 0, 4096) != std::vector<uint8_t>(sample.begin(), sample.begin() + 4096))
    return 14;
  limit.rlim_cur = unlimited;
  if (setrlimit(RLIMIT_AS, &limit) != 0) return 15;
  if (!StepForward(wv.ed.undo) || wv.ed.sample.EditLen != 0) return 16;
  return 0;
}

TEST(ResourceBoundsInside, RedoThatMemoryCannotGiveChangesNothing) {
  if (!kAddressSpaceCanBeLimited) GTEST_SKIP() << "no address-space limit under the address sanitizer";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(RedoUnderALimit());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 start, 11 clear and undo, 12 limit, 13 redo went on, 14 store "
                                       "changed, 15 unlimit, 16 redo after, 17 the first step";
}

}  // namespace
}  // namespace wv
