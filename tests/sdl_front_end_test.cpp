#include "frontends/sdl/sdl_front_end.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frontends/program.h"
#include "frontends/sdl/sdl_keys.h"
#include "frontends/sdl/window_mapping.h"
#include "frontends/sdl/window_renderer.h"
#include "host/end_signals.h"
#include "shell/startup.h"
#include "testing/console.h"
#include "testing/test_machine.h"
#include "tests/picture_file.h"
#include "tests/run_wv.h"
#include "tests/window_run.h"

namespace wv {
namespace {

using testing::FindWindow;
using testing::ScratchDirectory;
using testing::StartWv;
using testing::WaitForExit;
using testing::Xvfb;

struct KeyCase {
  SDL_Keycode sym;
  uint16_t mod;
  KeyDownMapping::Kind kind;
  uint8_t ascii, scan;
};

TEST(SdlKeys, KeysWithoutTextGetTheirBiosCodes) {
  constexpr auto Code = KeyDownMapping::Code, Text = KeyDownMapping::Text, None = KeyDownMapping::Unbuffered,
                 Full = KeyDownMapping::FullScreen;
  const KeyCase cases[] = {
      {SDLK_ESCAPE, 0, Code, 27, 1},
      {SDLK_RETURN, 0, Code, 13, 28},
      {SDLK_KP_ENTER, KMOD_NUM, Code, 13, 28},
      {SDLK_BACKSPACE, 0, Code, 8, 14},
      {SDLK_TAB, 0, Code, 9, 15},
      {SDLK_TAB, KMOD_LSHIFT, Code, 0, 15},
      {SDLK_TAB, KMOD_RSHIFT, Code, 0, 15},
      {SDLK_F1, 0, Code, 0, 59},
      {SDLK_F10, 0, Code, 0, 68},
      {SDLK_F12, 0, Code, 0, 134},
      {SDLK_r, KMOD_LCTRL, Code, 18, 19},
      {SDLK_a, KMOD_RCTRL, Code, 1, 30},
      {SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, Code, 26, 44},
      {SDLK_HOME, 0, Code, 0, 71},
      {SDLK_UP, 0, Code, 0, 72},
      {SDLK_PAGEUP, 0, Code, 0, 73},
      {SDLK_LEFT, 0, Code, 0, 75},
      {SDLK_RIGHT, 0, Code, 0, 77},
      {SDLK_END, 0, Code, 0, 79},
      {SDLK_DOWN, 0, Code, 0, 80},
      {SDLK_PAGEDOWN, 0, Code, 0, 81},
      {SDLK_INSERT, 0, Code, 0, 82},
      {SDLK_DELETE, 0, Code, 0, 83},
      // The keypad is the cursor block with Num Lock off, digits with it on.
      {SDLK_KP_8, 0, Code, 0, 72},
      {SDLK_KP_0, 0, Code, 0, 82},
      {SDLK_KP_PERIOD, 0, Code, 0, 83},
      {SDLK_KP_5, 0, None, 0, 0},
      {SDLK_KP_8, KMOD_NUM, Text, 0, 0},
      // Modifiers alone reach the keyboard interrupt only.
      {SDLK_LSHIFT, 0, None, 0, 0},
      {SDLK_RSHIFT, KMOD_RSHIFT, None, 0, 0},
      {SDLK_LCTRL, KMOD_LCTRL, None, 0, 0},
      {SDLK_CAPSLOCK, 0, None, 0, 0},
      // Printable keys wait for their text, shifted or not.
      {SDLK_a, 0, Text, 0, 0},
      {SDLK_1, KMOD_LSHIFT, Text, 0, 0},
      {SDLK_SPACE, 0, Text, 0, 0},
      // Left Alt: a letter gives its scan code alone; Enter switches full screen.
      {SDLK_q, KMOD_LALT, Code, 0, 16},
      {SDLK_1, KMOD_LALT, None, 0, 0},
      {SDLK_RETURN, KMOD_LALT, Full, 0, 28},
      // AltGr (right Alt, or Ctrl+Alt) types characters on many layouts.
      {SDLK_q, KMOD_RALT, Text, 0, 0},
      {SDLK_q, KMOD_LCTRL | KMOD_LALT, Text, 0, 0},
  };
  for (const KeyCase& c : cases) {
    const KeyDownMapping m = MapKeyDown(c.sym, c.mod);
    EXPECT_EQ(m.kind, c.kind) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
    if (c.kind != KeyDownMapping::Code && c.kind != KeyDownMapping::FullScreen) continue;
    EXPECT_EQ(m.key.ascii, c.ascii) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
    EXPECT_EQ(m.key.scan, c.scan) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
  }
}

TEST(SdlKeys, TypedCharactersGetTheCodesOfTheUsKeys) {
  const struct {
    const char* text;
    uint8_t scan;
  } cases[] = {
      {"!", 2},  {"\"", 40}, {"#", 4},  {"$", 5},  {"*", 9},  {"+", 13}, {",", 51}, {"-", 12},
      {".", 52}, {"<", 51},  {">", 52}, {"[", 26}, {"]", 27}, {"_", 12}, {"}", 27}, {"A", 30},
      {"Q", 16}, {"q", 16},  {" ", 57}, {"0", 11}, {"~", 41}, {"?", 53},
  };
  for (const auto& c : cases) {
    const std::vector<BiosKey> keys = TextKeys(c.text);
    ASSERT_EQ(keys.size(), 1u) << c.text;
    EXPECT_EQ(keys[0].ascii, uint8_t(c.text[0])) << c.text;
    EXPECT_EQ(keys[0].scan, c.scan) << c.text;
  }
}

// Beyond ASCII a character of code page 437 comes as its code with no key's
// scan code, as a national keyboard's driver typed it; the others are left out.
TEST(SdlKeys, TextBeyondAsciiComesAsItsCodeAndEachCharacterCounts) {
  const std::vector<BiosKey> keys = TextKeys(
      "a\xE2\x82\xAC"        // a, the euro sign (not in the set)
      "B\xC3\xA4\xC2\xA7");  // B ä §
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].ascii, 'a');
  EXPECT_EQ(keys[1].ascii, 'B');
  EXPECT_EQ(keys[1].scan, 48);
  EXPECT_EQ(keys[2].ascii, 0x84);
  EXPECT_EQ(keys[2].scan, 0);
  EXPECT_EQ(keys[3].ascii, 0x15);
  EXPECT_EQ(keys[3].scan, 0);
}

// Mesa's, Windows' and macOS's own rasterizers by the names their OpenGL
// gives; a graphics card's driver is none of them.
TEST(WindowRenderer, KnowsTheRasterizersThatRunOnTheProcessor) {
  struct Case {
    const char* glRenderer;
    bool software;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa DRI Intel(R) HD Graphics 620 (KBL GT2)", false},
      {"Software Rasterizer", true},
      {"GDI Generic", true},
      {"Apple Software Renderer", true},
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSoftwareRasterizer(c.glRenderer), c.software) << c.glRenderer;
}

// --- The real binary, in a window --------------------------------------

const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                             "SDL_AUDIODRIVER=dummy"};

TEST(SdlFrontEnd, WithoutADisplayItSaysSoAndExitsWithStatusOne) {
  ScratchDirectory dir;
  dir.WriteFile("tiny.smp", std::string(100, char(128)));
  const int status = WaitForExit(StartWv(dir, kNoDisplay, {"tiny.smp"}), std::chrono::seconds(20));
  EXPECT_EQ(status, 1);
  const std::string err = dir.ReadFile(".stderr");
  EXPECT_NE(err.find("no display"), std::string::npos) << err;
  EXPECT_NE(err.find("--headless"), std::string::npos) << err;
}

TEST(SdlFrontEnd, UsageNeedsNoDisplay) {
  ScratchDirectory dir;
  const int status = WaitForExit(StartWv(dir, kNoDisplay, {"/?"}), std::chrono::seconds(20));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.ReadFile(".stdout"), kUsageText);
  EXPECT_EQ(dir.ReadFile(".stderr"), "");
}

// SDL's dummy sound driver has one device each way, by these names.
constexpr const char* kDummyPlayback = "System audio output device";
constexpr const char* kDummyCapture = "System audio capture device";

TEST(SdlFrontEnd, ListsTheSoundDevicesWithoutADisplay) {
  ScratchDirectory dir;
  const int status =
      WaitForExit(StartWv(dir, kNoDisplay, {"--list-audio-devices"}), std::chrono::seconds(20));
  EXPECT_EQ(status, 0) << dir.ReadFile(".stderr");
  EXPECT_EQ(dir.ReadFile(".stdout"), std::string("Sound driver: dummy\nPlayback devices:\n  ") +
                                         kDummyPlayback + "\nCapture devices:\n  " + kDummyCapture + "\n");
  // A driver that cannot start: no list, and says why.
  const int none = WaitForExit(StartWv(dir, {"SDL_AUDIODRIVER=no-such-driver"}, {"--list-audio-devices"}),
                               std::chrono::seconds(20));
  EXPECT_EQ(none, 1);
  EXPECT_EQ(dir.ReadFile(".stdout"), "");
  EXPECT_NE(dir.ReadFile(".stderr").find("wv: no sound: "), std::string::npos) << dir.ReadFile(".stderr");
}

// A device named on the command line that SDL does not see ends the
// program before the window opens.
TEST(SdlFrontEnd, ANamedSoundDeviceThatDoesNotExistIsAnError) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--audio-device", "Speaker of 1987"},
       "wv: there is no playback device \"Speaker of 1987\" (see wv --list-audio-devices)\n"},
      {{"--capture-device", "Microphone of 1987"},
       "wv: there is no capture device \"Microphone of 1987\" (see wv --list-audio-devices)\n"},
      // The other way's name is no playback device.
      {{"--audio-device", kDummyCapture},
       "wv: there is no playback device \"System audio capture device\" (see wv --list-audio-devices)\n"},
  };
  for (const auto& c : cases) {
    ScratchDirectory dir;
    EXPECT_EQ(WaitForExit(StartWv(dir, kNoDisplay, c.arguments), std::chrono::seconds(20)), 1) << c.message;
    EXPECT_EQ(dir.ReadFile(".stderr"), c.message);
  }
}

// The window's title once it reads `wanted`, or as it stands after a while.
std::string TitleBecomes(const Xvfb& x, const std::string& window, const std::string& wanted) {
  std::string title;
  for (int tries = 0; tries < 100; ++tries) {
    title = x.Run("xdotool getwindowname " + window);
    if (title == wanted + "\n") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return title.empty() ? "" : title.substr(0, title.size() - 1);
}

// The window on a private X server: driven there by xdotool, and looked at
// with imagemagick's import.
class SdlWindow : public testing::WindowTest {};
class SdlWindowWithXdotool : public testing::WindowTest {
 protected:
  SdlWindowWithXdotool() : WindowTest({"xdotool"}) {}
};
class SdlWindowWithXdotoolAndImport : public testing::WindowTest {
 protected:
  SdlWindowWithXdotoolAndImport() : WindowTest({"xdotool", "import"}) {}
};

int ShellValue(const std::string& shellLines, const std::string& name) {
  const size_t at = shellLines.find(name + "=");
  return at == std::string::npos ? -1 : std::atoi(shellLines.c_str() + at + name.size() + 1);
}

constexpr int kEgaScreenHeight = 350;

// The window's size as X has it.
PixelSize WindowSize(const Xvfb& x, const std::string& window) {
  const std::string geometry = x.Run("xdotool getwindowgeometry --shell " + window);
  return {ShellValue(geometry, "WIDTH"), ShellValue(geometry, "HEIGHT")};
}

// The 640x350 screen's pixel under window point (wx, wy): the picture fills a
// 4:3 shape, and X gives the window's size in its pixels.
ScreenPoint ScreenPointOf(const Xvfb& x, const std::string& window, int wx, int wy) {
  const PixelSize size = WindowSize(x, window);
  return WindowToScreen(wx, wy, {size.w, size.h, size.w, size.h, kMonitorShape}, kScreenWidth,
                        kEgaScreenHeight);
}

TEST_F(SdlWindowWithXdotool, RealKeysAndMouseReachTheMachine) {
  ScratchDirectory dir;
  std::string sample;
  for (int i = 0; i < 4000; ++i) sample += char(128 + (i / 25 % 2 ? 90 : -90));
  dir.WriteFile("tiny.smp", sample);
  const pid_t wv = StartWv(dir, {"DISPLAY=" + x.Display(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER"},
                           {"--key-log", "keys.log", "tiny.smp"});
  const std::string window = FindWindow(x);
  ASSERT_FALSE(window.empty()) << "no window appeared; stderr: " << dir.ReadFile(".stderr");
  // Named after the file once the main loop waits: start-up, which resets
  // the mouse, is over.
  ASSERT_EQ(TitleBecomes(x, window, "Wavecarver — tiny.smp"), "Wavecarver — tiny.smp");
  const std::string geometry = x.Run("xdotool getwindowgeometry --shell " + window);
  const int width = ShellValue(geometry, "WIDTH"), height = ShellValue(geometry, "HEIGHT");
  ASSERT_GT(width, 0) << geometry;
  // The middle of the window is the middle of the 640x350 screen whatever
  // the window's size; a quarter across is column 160.
  const std::string centre = std::to_string(width / 2) + " " + std::to_string(height / 2);
  const std::string quarter = std::to_string(width / 4) + " " + std::to_string(height / 2);
  const std::string steps[] = {
      "mousemove --window " + window + " " + centre,
      "click 1",  // a left click: press and release
      "click 3",  // a right click
      "mousedown 1",
      "mousemove --window " + window + " " + quarter,  // a drag to the left
      "mouseup 1",
      "type --delay 80 '!*'",
      "key --delay 80 shift+Tab ctrl+r Home Left",
      "type Q",
  };
  for (const std::string& step : steps) {
    x.Run("xdotool " + step);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(WaitForExit(wv, std::chrono::seconds(20)), 0) << dir.ReadFile(".stderr");
  EXPECT_EQ(dir.ReadFile("keys.log"),
            "mouse 320 175 1\n"
            "mouse 320 175 0\n"
            "mouse 320 175 2\n"
            "mouse 320 175 0\n"
            "mouse 320 175 1\n"
            "mouse 160 175 0\n"
            "key 33 2\n"     // !
            "key 42 9\n"     // *
            "key 0 15\n"     // Shift-Tab
            "key 18 19\n"    // Ctrl-R
            "key 0 71\n"     // Home
            "key 0 75\n"     // Left
            "key 81 16\n");  // Q
}

TEST_F(SdlWindow, AnEventsFileDrivesTheWindow) {
  ScratchDirectory dir;
  dir.WriteFile("tiny.smp", std::string(4000, char(200)));
  // The pointer's own motion as the window maps under it comes first, so
  // the scripted drag is the only one.
  dir.WriteFile("drag.events",
                "wait 300\n"
                "mouse 100 100 1\n"
                "mouse 200 100 1\n"
                "mouse 200 100 0\n"
                "wait 300\n"
                "state state.json\n"
                "key Q\n");
  const pid_t wv = StartWv(dir, {"DISPLAY=" + x.Display(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER"},
                           {"--events", "drag.events", "tiny.smp"});
  EXPECT_EQ(WaitForExit(wv, std::chrono::seconds(20)), 0) << dir.ReadFile(".stderr");
  const std::string state = dir.ReadFile("state.json");
  const int zoom = std::atoi(testing::StateValue(state, "Zoom").c_str());
  ASSERT_GT(zoom, 0) << state;
  // Every step of the drag arrived: the area runs from the press to the release.
  EXPECT_EQ(testing::StateValue(state, "AreaBegin"), std::to_string(100 * zoom));
  EXPECT_EQ(testing::StateValue(state, "AreaEnd"), std::to_string(200 * zoom));
}

// Devices chosen by the names SDL lists open as the system's own would: the
// run plays, and the digitizer hears the capture device.
TEST_F(SdlWindow, NamedSoundDevicesPlayAndRecord) {
  ScratchDirectory dir;
  std::string square;  // 0.2 s at the start speed
  for (int i = 0; i < 2600; ++i) square += char(i / 13 % 2 ? 250 : 6);
  dir.WriteFile("square.smp", square);
  dir.WriteFile("in.raw", std::string(48000 * 2, char(0x40)));  // a steady level of 16448
  dir.WriteFile("run.events",
                "key k\nwait 300\nkey w\nwait 600\n"                   // loop off, play all
                "key _\nkey 0\nwait 300\nkey x\nwait 200\n"            // clear, record
                "key s\ntext rec.raw\nkey ENTER\nwait 200\nkey Q\n");  // save
  const pid_t wv =
      StartWv(dir,
              {"DISPLAY=" + x.Display(), "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=0",
               "SDL_DISKAUDIOFILE=out.raw", "SDL_DISKAUDIOFILEIN=in.raw"},
              {"--audio-device", kDummyPlayback, "--capture-device", kDummyCapture, "--events", "run.events",
               "/X1", "square.smp"});
  ASSERT_EQ(WaitForExit(wv, std::chrono::seconds(30)), 0) << dir.ReadFile(".stderr");
  const std::string played = dir.ReadFile("out.raw");
  size_t loud = 0;
  for (size_t i = 0; i + 1 < played.size(); i += 2)
    loud += std::abs(int16_t(uint8_t(played[i]) | uint8_t(played[i + 1]) << 8)) > 1000;
  EXPECT_GT(loud, 48000u / 10) << "the card played less than 0.1 s of the sample";
  const std::string recorded = dir.ReadFile("rec.raw");
  // The input's second of level comes in as about 13,000 bytes, silence after it.
  const size_t heard =
      std::count_if(recorded.begin(), recorded.end(), [](char c) { return uint8_t(c) > 160; });
  EXPECT_GT(heard, 5000u) << "the digitizer heard too little of the capture device";
}

// The title names the file; the wheel turned over the window zooms as the
// keys do, and a file dropped (through SDL's queue, as the desktop's drops
// come) loads and renames the window.
TEST_F(SdlWindowWithXdotool, TheWindowIsNamedAfterTheFileAndTakesTheWheelAndDrops) {
  ScratchDirectory dir;
  dir.WriteFile("tiny.smp", std::string(4000, char(200)));
  // The headless twin loads a file of its own: the window holds tiny.smp.
  dir.WriteFile("twin.smp", std::string(4000, char(200)));
  dir.WriteFile("other.raw", std::string(6000, char(60)));
  dir.WriteFile("desktop.events", "wait 2000\nstate wheel.json\ndrop other.raw\nwait 500\nstate drop.json\n");
  const pid_t wv = StartWv(dir, {"DISPLAY=" + x.Display(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER"},
                           {"--key-log", "keys.log", "--events", "desktop.events", "tiny.smp"});
  const std::string window = FindWindow(x);
  ASSERT_FALSE(window.empty()) << "no window appeared; stderr: " << dir.ReadFile(".stderr");
  EXPECT_EQ(TitleBecomes(x, window, "Wavecarver — tiny.smp"), "Wavecarver — tiny.smp");
  // The same turns at the same screen pixel, headless: the zoom they give.
  const ScreenPoint at = ScreenPointOf(x, window, 100, 100);
  const testing::WvRun headless =
      testing::RunWv(dir, {"twin.smp"},
                     "mouse " + std::to_string(at.x) + " " + std::to_string(at.y) +
                         " 0\nwheel up\nwait 1\nwheel up\nwait 1\nwheel down\nstate keys.json\n");
  ASSERT_EQ(headless.exitStatus, 0) << headless.standardError;
  x.Run("xdotool mousemove --window " + window + " 100 100");
  for (const char* button : {"4", "4", "5"}) {  // up, up, down
    x.Run(std::string("xdotool click ") + button);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(TitleBecomes(x, window, "Wavecarver — other.raw"), "Wavecarver — other.raw");
  for (int tries = 0; tries < 100 && dir.ReadFile("drop.json").empty(); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  x.Run("xdotool type Q");
  EXPECT_EQ(WaitForExit(wv, std::chrono::seconds(20)), 0) << dir.ReadFile(".stderr");
  EXPECT_EQ(dir.ReadFile("keys.log"), "wheel 1\nwheel 1\nwheel -1\nkey 81 16\n");
  const std::string wheel = dir.ReadFile("wheel.json"), drop = dir.ReadFile("drop.json");
  for (const char* name : {"Zoom", "ViewBegin", "ViewEnd"})
    EXPECT_EQ(testing::StateValue(wheel, name), testing::StateValue(dir.ReadFile("keys.json"), name)) << name;
  EXPECT_EQ(testing::StateValue(drop, "EditLen"), "6000");
  EXPECT_EQ(testing::StateValue(drop, "FileName"),
            "\"" + std::filesystem::canonical(dir.Path() / "other.raw").string() + "\"");
}

// Emulated time follows the wall clock: a short run ends by itself, so the Q
// typed well after it quits (a key during a run would only stop the run).
TEST_F(SdlWindow, ASoundRunEndsByTheWallClock) {
  ScratchDirectory dir;
  dir.WriteFile("short.smp", std::string(1300, char(180)));  // 0.1 s at the start speed
  dir.WriteFile("play.events",
                "key k\n"  // loop off
                "key w\n"  // play all
                "wait 1500\n"
                "key Q\n");
  const pid_t wv = StartWv(dir, {"DISPLAY=" + x.Display(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER"},
                           {"--events", "play.events", "short.smp"});
  EXPECT_EQ(WaitForExit(wv, std::chrono::seconds(20)), 0) << dir.ReadFile(".stderr");
}

// The window's close button reaches the program as SDL's quit event: the
// editor's shutdown runs (it writes the --screenshot), then the program
// exits 0.
TEST_F(SdlWindowWithXdotool, TheQuitEventShutsTheEditorDown) {
  ScratchDirectory dir;
  const pid_t wv = StartWv(dir, {"DISPLAY=" + x.Display(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER"},
                           {"--screenshot", "last.png"});
  const std::string window = FindWindow(x);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(testing::CloseWindow(x.Display(), window));
  EXPECT_EQ(WaitForExit(wv, std::chrono::seconds(20)), 0) << dir.ReadFile(".stderr");
  EXPECT_EQ(dir.ReadFile("last.png").substr(1, 3), "PNG");
}

// Started with the end signals ignored, as nohup ignores a hang-up, the
// window stays open through every one of them; a terminate signal not
// ignored still ends it.
TEST_F(SdlWindowWithXdotool, EndSignalsIgnoredFromTheStartStayIgnored) {
  ScratchDirectory dir;
  testing::IgnoredEndSignals ignored(SIGTERM);
  const pid_t wv = StartWv(dir, {"DISPLAY=" + x.Display(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER"}, {});
  ignored.Restore();
  ASSERT_FALSE(FindWindow(x).empty());
  for (const int signal : testing::kEndSignals)
    if (signal != SIGTERM) kill(wv, signal);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(waitpid(wv, nullptr, WNOHANG), 0) << "an ignored signal closed the window";
  kill(wv, SIGTERM);
  EXPECT_EQ(WaitForExit(wv, std::chrono::seconds(20)), 128 + SIGTERM) << dir.ReadFile(".stderr");
}

// How the window's own process ended a hang-up, for the test below.
enum HangUpEnding { kEndedAsSignalled, kSdlCalledFromTheHandler, kNotEnded, kEndedOtherwise };

// A window on the display, hung up: the handler only notes it, SDL's queue
// gets nothing from there, and the next poll shuts the program down with the
// signal's status.
int HangUpInTheWindow() {
  CatchEndSignals();
  testing::DiscardedConsole console;
  Program<SdlFrontEnd> program({}, testing::StrictMachine(), console.console, SdlFrontEndSettings{});
  program.frontEnd.PollInput();  // opens the window
  int quitsPushed = 0;
  SDL_AddEventWatch(
      [](void* count, SDL_Event* event) {
        if (event->type == SDL_QUIT) ++*static_cast<int*>(count);
        return 0;
      },
      &quitsPushed);
  raise(SIGHUP);
  if (quitsPushed > 0) return kSdlCalledFromTheHandler;
  try {
    program.frontEnd.PollInput();
  } catch (const ShutDownRequest& request) {
    return request.status == 128 + SIGHUP ? kEndedAsSignalled : kEndedOtherwise;
  }
  return kNotEnded;
}

TEST_F(SdlWindow, AHangUpIsNotedByItsHandlerAndEndsTheRunAtTheNextPoll) {
  const pid_t child = fork();
  if (child == 0) {
    setenv("DISPLAY", x.Display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_VIDEODRIVER");
    _exit(HangUpInTheWindow());
  }
  EXPECT_EQ(WaitForExit(child, std::chrono::seconds(20)), kEndedAsSignalled);
}

// Xvfb alone has no window manager to make a window full screen: the
// window covers its 1280x1024 screen itself, and goes back where it was.
TEST_F(SdlWindowWithXdotool, AltEnterFillsTheDisplayWithoutAWindowManager) {
  ScratchDirectory dir;
  const pid_t wv = StartWv(dir, {"DISPLAY=" + x.Display(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER"}, {});
  const std::string window = FindWindow(x);
  ASSERT_FALSE(window.empty()) << "no window appeared; stderr: " << dir.ReadFile(".stderr");
  const auto place = [&] {
    const std::string g = x.Run("xdotool getwindowgeometry --shell " + window);
    return std::to_string(ShellValue(g, "X")) + "," + std::to_string(ShellValue(g, "Y")) + " " +
           std::to_string(ShellValue(g, "WIDTH")) + "x" + std::to_string(ShellValue(g, "HEIGHT"));
  };
  // The window takes a moment to follow; the picture follows the window.
  const auto placeBecomes = [&](const std::string& wanted) {
    for (int tries = 0; tries < 50 && place() != wanted; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return place();
  };
  const std::string windowed = place();
  x.Run("xdotool mousemove --window " + window + " 10 10");
  x.Run("xdotool key alt+Return");
  EXPECT_EQ(placeBecomes("0,0 1280x1024"), "0,0 1280x1024");
  x.Run("xdotool key alt+Return");
  EXPECT_EQ(placeBecomes(windowed), windowed);
  x.Run("xdotool type Q");
  EXPECT_EQ(WaitForExit(wv, std::chrono::seconds(20)), 0) << dir.ReadFile(".stderr");
}

// The window shows the screen pixel for pixel: the first picture whole, and
// after a change only the rows that changed are drawn again, the pointer's
// old place among them. Checked where the program picks its renderer (on
// Xvfb, whose OpenGL runs on the processor, SDL's software renderer) and
// with OpenGL asked for.
TEST_F(SdlWindowWithXdotoolAndImport, TheWindowShowsTheScreenAsItChanges) {
  struct Shot {
    const char* file;
    int pointerX, pointerY;  // where the pointer is drawn over the screen
  };
  constexpr Shot kShots[] = {{"one.png", 100, 100}, {"two.png", 400, 250}};
  constexpr int kPointerWidth = 10, kPointerHeight = 14;
  for (const char* renderer : {"SDL_RENDER_DRIVER", "SDL_RENDER_DRIVER=opengl"}) {
    SCOPED_TRACE(renderer);
    ScratchDirectory dir;
    std::string sample;
    for (int i = 0; i < 20000; ++i) sample += char(128 + (i / 300 % 2 ? 90 : -90));
    dir.WriteFile("tiny.smp", sample);
    // Each screenshot is followed by a quiet while in which the window is
    // looked at; the zoom between them changes the waveform's rows only.
    // The mouse is moved once start-up has put it in the middle.
    dir.WriteFile("look.events",
                  "wait 500\nmouse 100 100 0\nwait 500\nscreenshot one.png\nwait 2000\n"
                  "key i\nmouse 400 250 0\nwait 500\nscreenshot two.png\nwait 2000\nkey Q\n");
    const pid_t wv =
        StartWv(dir, {"DISPLAY=" + x.Display(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER", renderer},
                {"--events", "look.events", "tiny.smp"});
    const std::string window = FindWindow(x);
    ASSERT_FALSE(window.empty()) << "no window appeared; stderr: " << dir.ReadFile(".stderr");
    const std::string geometry = x.Run("xdotool getwindowgeometry --shell " + window);
    const PixelRect r =
        PictureRect(ShellValue(geometry, "WIDTH"), ShellValue(geometry, "HEIGHT"), kMonitorShape);
    for (const Shot& shot : kShots) {
      SCOPED_TRACE(shot.file);
      for (int tries = 0; tries < 100 && !std::filesystem::exists(dir.Path() / shot.file); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::this_thread::sleep_for(std::chrono::milliseconds(700));  // shown by now
      const testing::Picture shown = testing::ParsePpm(x.Run("import -window " + window + " -depth 8 ppm:-"));
      const testing::Picture screen = testing::ReadPng((dir.Path() / shot.file).string());
      ASSERT_GT(screen.width, 0) << "no screenshot";
      ASSERT_GE(shown.width, r.x + r.w) << "no picture of the window";
      ASSERT_GE(shown.height, r.y + r.h);
      int wrong = 0;
      for (int y = 0; y < screen.height; ++y)
        for (int sx = 0; sx < screen.width; ++sx) {
          const bool underPointer = sx >= shot.pointerX && sx < shot.pointerX + kPointerWidth &&
                                    y >= shot.pointerY && y < shot.pointerY + kPointerHeight;
          // The middle of the window pixels that show screen pixel (sx, y).
          const int wx = r.x + (2 * sx + 1) * r.w / (2 * screen.width);
          const int wy = r.y + (2 * y + 1) * r.h / (2 * screen.height);
          if (!underPointer && !std::equal(screen.At(sx, y), screen.At(sx, y) + 3, shown.At(wx, wy))) ++wrong;
        }
      EXPECT_EQ(wrong, 0) << "screen pixels the window shows otherwise";
    }
    EXPECT_EQ(WaitForExit(wv, std::chrono::seconds(20)), 0) << dir.ReadFile(".stderr");
  }
}

// --- The desktop: title, icon, size, wheel, names, CTRL-S and CTRL-O ----

// The program's environment for a window on x.
std::vector<std::string> OnDisplay(const Xvfb& x) {
  return {"DISPLAY=" + x.Display(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER"};
}

// Reads `file` once it holds something, or "" after a while.
std::string WhenWritten(const ScratchDirectory& dir, const std::string& file) {
  for (int tries = 0; tries < 100 && dir.ReadFile(file).empty(); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return dir.ReadFile(file);
}

// The window on a private X server, driven by xdotool, its properties read
// by xprop and its picture by import.
class SdlDesktop : public testing::WindowTest {
 protected:
  SdlDesktop() : WindowTest({"xdotool", "xprop", "import", "setxkbmap"}) {}
};

// The icon is the window's own; the title marks a change until CTRL-S has
// written the file; CTRL-O is the load dialog.
TEST_F(SdlDesktop, TheWindowHasItsIconAndItsTitleMarksWorkNotSaved) {
  ScratchDirectory dir;
  dir.WriteFile("tiny.raw", std::string(4000, char(200)));
  dir.WriteFile("other.raw", std::string(6000, char(60)));
  const pid_t wv = StartWv(dir, OnDisplay(x), {"tiny.raw"});
  const std::string window = FindWindow(x);
  ASSERT_FALSE(window.empty()) << "no window appeared; stderr: " << dir.ReadFile(".stderr");
  EXPECT_NE(x.Run("xprop -id " + window + " _NET_WM_ICON").find("Icon (48 x 48)"), std::string::npos);
  ASSERT_EQ(TitleBecomes(x, window, "Wavecarver — tiny.raw"), "Wavecarver — tiny.raw");
  x.Run("xdotool type t");  // 10,000 bytes of silence at the end
  EXPECT_EQ(TitleBecomes(x, window, "Wavecarver — *tiny.raw"), "Wavecarver — *tiny.raw");
  x.Run("xdotool key ctrl+s");
  EXPECT_EQ(TitleBecomes(x, window, "Wavecarver — tiny.raw"), "Wavecarver — tiny.raw");
  EXPECT_EQ(dir.ReadFile("tiny.raw").size(), 14000u);
  x.Run("xdotool key ctrl+o");
  x.Run("xdotool type --delay 50 other.raw");
  x.Run("xdotool key Return");
  EXPECT_EQ(TitleBecomes(x, window, "Wavecarver — other.raw"), "Wavecarver — other.raw");
  x.Run("xdotool type Q");
  EXPECT_EQ(WaitForExit(wv, std::chrono::seconds(20)), 0) << dir.ReadFile(".stderr");
}

// Without a window manager the frame takes nothing, but the room for one is
// kept: 1280x960 would not leave it on a 1280x1024 screen, 2880x2160 not on
// 3840x2160. --scale asks for its size whatever the screen. Each on a
// server with a screen of that size.
TEST(SdlFirstWindow, IsAsLargeAsTheScreenHasRoomFor) {
  const std::string missing = Xvfb::Missing({"xdotool"});
  if (!missing.empty()) GTEST_SKIP() << missing;
  const struct {
    const char* screen;
    std::vector<std::string> arguments;
    int width, height;
  } cases[] = {
      {"1280x1024x24", {}, 960, 720},
      {"3840x2160x24", {}, 2560, 1920},
      {"3840x2160x24", {"--scale", "2"}, 1280, 960},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen + std::string(c.arguments.empty() ? "" : " --scale 2"));
    Xvfb screen;
    ASSERT_TRUE(screen.Start(c.screen)) << "Xvfb did not start";
    ScratchDirectory dir;
    const pid_t wv = StartWv(dir, OnDisplay(screen), c.arguments);
    const std::string window = FindWindow(screen);
    ASSERT_FALSE(window.empty()) << "no window appeared; stderr: " << dir.ReadFile(".stderr");
    const PixelSize size = WindowSize(screen, window);
    EXPECT_EQ(size.w, c.width);
    EXPECT_EQ(size.h, c.height);
    screen.Run("xdotool type Q");
    EXPECT_EQ(WaitForExit(wv, std::chrono::seconds(20)), 0) << dir.ReadFile(".stderr");
  }
}

// A turn of the real wheel over the left quarter of the view zooms in about
// the byte under the pointer: afterwards it lies in the same column, give or
// take one.
TEST_F(SdlDesktop, TheWheelKeepsTheByteUnderThePointer) {
  ScratchDirectory dir;
  std::string ramp;
  for (int i = 0; i < 40000; ++i) ramp += char(i / 100);
  dir.WriteFile("ramp.raw", ramp);
  dir.WriteFile("look.events", "state before.json\nwait 5000\nstate after.json\n");
  const pid_t wv =
      StartWv(dir, OnDisplay(x), {"--key-log", "keys.log", "--events", "look.events", "ramp.raw"});
  const std::string window = FindWindow(x);
  ASSERT_FALSE(window.empty()) << "no window appeared; stderr: " << dir.ReadFile(".stderr");
  ASSERT_EQ(TitleBecomes(x, window, "Wavecarver — ramp.raw"), "Wavecarver — ramp.raw");
  const PixelSize size = WindowSize(x, window);
  const int wx = size.w / 8, wy = size.h / 4;  // a quarter of the screen's width, in the waveform
  const ScreenPoint at = ScreenPointOf(x, window, wx, wy);
  x.Run("xdotool mousemove --window " + window + " " + std::to_string(wx) + " " + std::to_string(wy));
  x.Run("xdotool click 4");
  const std::string after = WhenWritten(dir, "after.json"), before = dir.ReadFile("before.json");
  x.Run("xdotool type Q");
  EXPECT_EQ(WaitForExit(wv, std::chrono::seconds(20)), 0) << dir.ReadFile(".stderr");
  ASSERT_EQ(dir.ReadFile("keys.log"), "wheel 1\nkey 81 16\n") << "the turn came too late for after.json";
  const auto value = [](const std::string& state, const char* name) {
    return std::atoi(testing::StateValue(state, name).c_str());
  };
  const int under = at.x * value(before, "Zoom") + value(before, "ViewBegin");
  ASSERT_LT(value(after, "Zoom"), value(before, "Zoom")) << after;
  const int column = (under - value(after, "ViewBegin")) / value(after, "Zoom");
  EXPECT_LE(std::abs(column - at.x), 1) << "byte " << under << " left column " << at.x << " for " << column;
}

// The 640x350 screen as the window shows it: each screen pixel from the
// middle of the window pixels that show it.
testing::Picture ScreenInWindow(const testing::Picture& shown, const PixelRect& r) {
  testing::Picture screen;
  screen.width = kScreenWidth, screen.height = kEgaScreenHeight;
  for (int y = 0; y < screen.height; ++y)
    for (int sx = 0; sx < screen.width; ++sx) {
      const uint8_t* p = shown.At(r.x + (2 * sx + 1) * r.w / (2 * screen.width),
                                  r.y + (2 * y + 1) * r.h / (2 * screen.height));
      screen.rgb.insert(screen.rgb.end(), p, p + 3);
    }
  return screen;
}

// In the real window the list shows UTF-8 names one cell a character, in
// the PC's glyphs; and "ä" typed on a German keyboard is saved as UTF-8 "ä".
TEST_F(SdlDesktop, NamesShowAsThePcsCharactersAndTypedUmlautsBecomeUtf8) {
  // The key for it is on the layout: typed without remapping a key for the moment.
  x.Run("setxkbmap de");
  ScratchDirectory dir;
  dir.WriteFile("tiny.raw", std::string(4000, char(200)));
  dir.WriteFile("caf\xC3\xA9.raw", "1");                    // café
  dir.WriteFile("\xCE\xA9\xE2\x94\xBC\xC2\xA7.raw", "22");  // Ω┼§
  dir.WriteFile("\xE6\x97\xA5\xE6\x9C\xAC.raw", "333");     // 日本: none of the set
  const pid_t wv = StartWv(dir, OnDisplay(x), {"tiny.raw"});
  const std::string window = FindWindow(x);
  ASSERT_FALSE(window.empty()) << "no window appeared; stderr: " << dir.ReadFile(".stderr");
  ASSERT_EQ(TitleBecomes(x, window, "Wavecarver — tiny.raw"), "Wavecarver — tiny.raw");
  const PixelSize size = WindowSize(x, window);
  const PixelRect r = PictureRect(size.w, size.h, kMonitorShape);
  // The pointer out of the list's way, then the load dialog.
  x.Run("xdotool mousemove --window " + window + " " + std::to_string(size.w - 1) + " " +
        std::to_string(size.h - 1));
  x.Run("xdotool type l");
  // Rows 10 and 11 are "." and ".."; then the names sorted by their bytes.
  const std::string expected[] = {"caf\x82.raw             1", "tiny.raw          4000",
                                  "\xEA\xC5\x15.raw              2", "??.raw               3"};
  std::string rows[4];
  for (int tries = 0; tries < 50 && rows[3] != expected[3]; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const testing::Picture screen =
        ScreenInWindow(testing::ParsePpm(x.Run("import -window " + window + " -depth 8 ppm:-")), r);
    if (screen.rgb.empty()) continue;
    for (int k = 0; k < 4; ++k) rows[k] = testing::CellsShown(screen, 26, 12 + k, 22, kLightGrey);
  }
  for (int k = 0; k < 4; ++k) EXPECT_EQ(rows[k], expected[k]) << k;
  x.Run("xdotool key Escape");
  x.Run("xdotool type s");
  x.Run("xdotool type --delay 50 '\xC3\xA4.raw'");
  x.Run("xdotool key Return");
  EXPECT_EQ(TitleBecomes(x, window, "Wavecarver — \xC3\xA4.raw"), "Wavecarver — \xC3\xA4.raw");
  EXPECT_EQ(dir.ReadFile("\xC3\xA4.raw"), std::string(4000, char(200)));
  x.Run("xdotool type Q");
  EXPECT_EQ(WaitForExit(wv, std::chrono::seconds(20)), 0) << dir.ReadFile(".stderr");
}

}  // namespace
}  // namespace wv
