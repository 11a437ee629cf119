// wv runs headless itself and hands a window run to the window program: the
// window's libraries are loaded only when the window runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/run_wv.h"

namespace wv {
namespace {

namespace fs = std::filesystem;
using testing::RunWv;
using testing::ScratchDirectory;
using testing::WvStart;

// What the dynamic loader says it loaded, all of it (LD_DEBUG=libs into
// files named after the log's stem).
std::string LoaderLog(const ScratchDirectory& dir, const std::string& stem) {
  std::string log;
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    if (entry.path().filename().string().starts_with(stem + "."))
      log += dir.ReadFile(entry.path().filename());
  return log;
}

TEST(WindowProgram, OnlyAWindowRunLoadsTheWindowsLibraries) {
  constexpr const char* kWindowLibraries[] = {"libSDL2",  "libX11",    "libxcb", "libwayland",
                                              "libpulse", "libasound", "libdbus"};
  for (const bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "--headless" : "window");
    ScratchDirectory dir;
    WvStart start;
    start.headless = headless;
    // Without a display, the window program says so and ends.
    start.environment =
        "-u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=libs LD_DEBUG_OUTPUT=" + (dir / "loaded").string();
    const auto run = RunWv(dir, {"/E"}, "key t\nkey s\ntext out.wav\nkey ENTER\n", start);
    EXPECT_EQ(run.exitStatus, headless ? 0 : 1) << run.standardError;
    const std::string log = LoaderLog(dir, "loaded");
    EXPECT_NE(log.find("libsndfile"), std::string::npos) << "the loader's log names what was loaded";
    if (headless) {
      for (const char* library : kWindowLibraries) EXPECT_EQ(log.find(library), std::string::npos) << library;
    } else {
      EXPECT_NE(log.find("libSDL2"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace wv
