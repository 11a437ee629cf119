// Sound files go straight into the store as they are decoded: one that fails
// half way must look, to the user, as if it had never begun.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/run_wv.h"

namespace wv {
namespace {

using testing::RunWv;
using testing::ScratchDirectory;

constexpr int kErrorShownStatus = 3;

std::string LittleEndian32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// An 8-bit mono WAV whose header promises `promised` bytes of sound, of
// which it holds `held`.
std::string CutOffWave(uint32_t promised, uint32_t held) {
  std::string sound;
  for (uint32_t i = 0; i < held; ++i) sound += char(128 + std::lround(100 * std::sin(i * 0.01)));
  const std::string format = "fmt " + LittleEndian32(16) + std::string("\x01\x00\x01\x00", 4) +
                             LittleEndian32(11025) + LittleEndian32(11025) +
                             std::string("\x01\x00\x08\x00", 4);
  return "RIFF" + LittleEndian32(36 + promised) + "WAVE" + format + "data" + LittleEndian32(promised) + sound;
}

// The screen while "Read error!" waits after x.wav, a file of the given
// bytes, was merged into a sample of several pages. The page indicator
// follows the pages once a sound has run (here the whole sample, once, to
// its end). The file dialog behind the message shows the directory: the
// same name and size in each run.
std::string ScreenWhileTheErrorWaits(const ScratchDirectory& dir, const std::string& wave) {
  dir.WriteFile("sample.raw", std::string(70000, '\x60'));
  dir.WriteFile("x.wav", wave);
  const auto run =
      RunWv(dir, {"sample.raw"},
            "key k\nkey w\nwait 6000\nkey y\ntext x.wav\nkey ENTER\nscreenshot .waiting.png\nkey SPACE\n");
  EXPECT_EQ(run.exitStatus, kErrorShownStatus) << run.standardError;
  return dir.ReadFile(".waiting.png");
}

// The file that fails half way has put pages of sound into the store before
// it failed; the one that fails at its header has not touched the store.
// The page indicator, the waveform, the panel: the same.
TEST(SoundFileIntoTheStore, AReadThatFailsHalfWayShowsWhatOneThatFailsAtOnceShows) {
  ScratchDirectory dir;
  const std::string half = CutOffWave(800000, 500000);
  const std::string none = "RIFF" + LittleEndian32(404) + "WAVE" + std::string(half.size() - 12, '\x55');
  const std::string shown = ScreenWhileTheErrorWaits(dir, half);
  EXPECT_FALSE(shown.empty());
  EXPECT_TRUE(shown == ScreenWhileTheErrorWaits(dir, none)) << "the screens differ";
}

}  // namespace
}  // namespace wv
