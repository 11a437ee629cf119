// The front end users run: a window that shows the screen, with the real
// keyboard and mouse. The window opens when the program first waits or polls,
// so a run that only prints (the usage text) needs no display.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontends/script/script_player.h"
#include "frontends/sdl/card_clock.h"
#include "frontends/sdl/microphone_input.h"
#include "frontends/sdl/sdl_audio.h"
#include "frontends/sdl/window_mapping.h"
#include "host/front_end.h"
#include "machine/audio_renderer.h"
#include "machine/desktop.h"
#include "machine/video_adapter.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace wv {

class Machine;

struct SdlFrontEndSettings {
  bool squarePixels = false;  // else the picture fills a 4:3 shape, as on its monitor
  int scale = 0;              // the first size: scale times 640x480; 0 as the display has room
  // Scripted events, due by the wall clock from the window's opening; real
  // input goes on beside them and after them.
  std::unique_ptr<EventsReader> script;
  std::string keyLog;                        // appends every code handed to the keyboard, and button changes
  AudioRenderer::Sink recordSound;           // also gets what the card plays (--audio-out)
  AudioDeviceChoice audioDevices;            // --audio-device, --capture-device
  std::function<void(uint32_t)> recordRate;  // told the rate of recordSound
};

// Standard error's text when there is no display to open the window on.
extern const char* const kNoDisplayText;

class SdlFrontEnd : public FrontEnd, private ScriptTarget {
 public:
  explicit SdlFrontEnd(SdlFrontEndSettings settings);
  ~SdlFrontEnd() override;
  SdlFrontEnd(const SdlFrontEnd&) = delete;
  SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;

  void Attach(Machine& machine) {
    this->machine = &machine;
    clock.Attach(machine);
  }

  // Ends the card's sound; the recording then holds all it played.
  void StopSound() { clock.StopPlaying(); }

  void WaitForInput() override;
  void PollInput() override;
  // An end signal noted while the program was busy (in the shell, or with
  // keys typed ahead in the buffer) ends it before one more event.
  void BeforeEvent() override;
  TimeBase& Time() override { return clock; }
  bool SomeoneToAsk() const override { return true; }

 private:
  // Opens the window at first need; without a display the program ends here
  // (ShutDownRequest).
  void OpenWindow();
  // Shows the screen and the pointer, when they changed since last shown.
  void Present();
  // The window's title names the program's file.
  void ShowTitle();
  // The rows [first, end) of the picture that differ from what the window
  // shows; empty when first >= end.
  struct RowBand {
    int first, end;
  };
  RowBand ChangedRows() const;
  // Handles every event SDL has queued; true when input reached the machine.
  bool HandleQueuedEvents();
  bool Handle(const SDL_Event& event);
  void HandleKeyDown(const SDL_Event& event);
  bool WindowManaged() const;
  void ToggleFullScreen();
  uint64_t MicrosSinceOpening() const;
  // Milliseconds until the next scripted event is due; nothing when none is left.
  std::optional<uint64_t> ScriptMillisUntilDue();
  // Milliseconds until a scripted event or the sound card wants attention;
  // -1 for nothing.
  int MillisUntilDue();
  // Catches up, hands over what has come, or else blocks until something
  // falls due; true when input reached the machine.
  bool WaitForDue(bool waiting);
  // Emulated time follows the wall clock from the window's opening: the
  // timer's due ticks run, the sound devices render up to now.
  void CatchUpToWallClock();

  // Every code and button change goes through these two, so the key log
  // sees exactly what the machine gets.
  void HandKey(BiosKey key);
  void SetButtons(int16_t buttons);
  // The script's events come in through the same two.
  uint64_t ScriptMicros() const override { return MicrosSinceOpening(); }
  void PressKey(BiosKey key) override { HandKey(key); }
  void SetMouse(int x, int y, int16_t buttons) override;
  int16_t Buttons() const override { return buttons; }
  bool DropFile(const std::string& path) override;
  bool TurnWheel(int notches) override;
  void Log(const char* format, int a, int b, int c = -1);

  PictureShape Shape() const;
  WindowGeometry Geometry() const;
  void DrawPointer();

  SdlFrontEndSettings settings;
  Machine* machine = nullptr;
  SdlAudio audio;
  CardClock clock{audio};
  MicrophoneInput microphone{audio, clock};
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::vector<uint32_t> pixels;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> keyLog{nullptr, &std::fclose};

  std::chrono::steady_clock::time_point openedAt;
  uint64_t lastPumpMicros = 0;
  uint64_t lastPresentMicros = 0;
  uint64_t presentEveryMicros = 0;     // while the program is busy
  uint64_t runPresentEveryMicros = 0;  // while a sound runs

  // What the window shows now.
  struct ShownPicture {
    decltype(VideoAdapter::planes) planes{};
    int16_t mode = -1;
    bool pointer = false;
    int16_t pointerX = 0, pointerY = 0;
  } shown;
  bool windowChanged = true;
  ShownDocument shownDocument;
  // Full screen made by moving the window over the display: where it was.
  bool ownFullScreen = false;
  struct {
    int x, y, w, h;
  } windowedPlace{};
  ScriptPlayer script;
  int16_t buttons = 0;
};

}  // namespace wv
