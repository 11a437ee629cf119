#include "frontends/sdl/sdl_front_end.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstring>
#include <ctime>

#include "frontends/script/script_snapshot.h"
#include "frontends/sdl/sdl_keys.h"
#include "frontends/sdl/window_icon.h"
#include "frontends/sdl/window_renderer.h"
#include "frontends/sdl/window_title.h"
#include "host/end_signals.h"
#include "machine/machine.h"

namespace wv {

const char* const kNoDisplayText =
    "wv: there is no display to open the window on (%s).\n"
    "wv: for scripted runs without one, use: wv --headless [--events FILE] ...\n";

namespace {

constexpr const char* kUtf8Locale = "C.UTF-8";
constexpr uint64_t kPresentEveryMicros = 16000;  // picture updates while the program is busy
// While a sound runs only the markers move: up to 25 pictures a second, as
// long as drawing them takes no more than 2% of the processor; where they are
// drawn without a graphics card there are fewer, and the run stays cheap.
constexpr uint64_t kRunPresentEveryMicros = 40000;
constexpr uint64_t kRunPictureShareDivisor = 50;
constexpr int kPointerButtonLeft = 1, kPointerButtonRight = 2;
constexpr int kClosedStatus = 0;    // closing the window quits as Q does
constexpr int kNoWindowStatus = 1;  // no display, or no window on it
// Real input goes on beside the script: keys may be waiting in the buffer,
// and the program reads the real mouse between polls.
constexpr ScriptRules kScriptRules{.othersWaitForKeysWhilePolling = true, .movesWaitForWaits = true};

// The mouse pointer, hot spot top left: '#' outline, '+' fill.
constexpr const char* kPointerShape[] = {
    "#",        "##",        "#+#",       "#++#", "#+++#", "#++++#", "#+++++#",
    "#++++++#", "#+++++++#", "#++++####", "#++#", "#+#",   "##",     "#",
};
constexpr int kPointerHeight = int(std::size(kPointerShape));
constexpr uint32_t kPointerOutline = 0x000000, kPointerFill = 0xFFFFFF;

uint64_t ThreadCpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return uint64_t(t.tv_sec) * 1000000 + uint64_t(t.tv_nsec) / 1000;
}

// SDL's wait goes on through a signal, which brings no event of its own, so
// it is never longer than this: an end signal's note is seen this soon.
constexpr int kSignalCheckMillis = 100;

}  // namespace

SdlFrontEnd::SdlFrontEnd(SdlFrontEndSettings settings)
    : settings(std::move(settings)), pixels(size_t(kScreenWidth) * kPlaneHeight), script(kScriptRules) {
  script.SetEvents(std::move(this->settings.script));
}

SdlFrontEnd::~SdlFrontEnd() {
  if (!window) return;
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlFrontEnd::OpenWindow() {
  // The end signals have the program's own handlers (host/end_signals.h):
  // SDL's would make a terminate or an interrupt a closed window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const bool videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // Without a display SDL may fall back to drivers that show nothing.
  const std::string driver = videoUp ? SDL_GetCurrentVideoDriver() : "";
  if (!videoUp || driver == "offscreen" || driver == "dummy") {
    std::fprintf(stderr, kNoDisplayText, videoUp ? ("video driver " + driver).c_str() : SDL_GetError());
    throw ShutDownRequest{kNoWindowStatus};
  }
  audio.RecordTo(settings.recordSound, settings.recordRate);
  audio.Choose(settings.audioDevices);
  audio.Open(*machine);
  // An input the machine already has (a file) keeps its place.
  SoundBlasterDsp& soundBlaster = machine->sound.soundBlaster;
  if (!soundBlaster.HasInput()) soundBlaster.ConnectInput(microphone);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_Rect usable{0, 0, 0, 0};
  SDL_GetDisplayUsableBounds(0, &usable);
  const PixelSize size = FirstWindowSize(usable.w, usable.h, settings.scale);
  window = SDL_CreateWindow(WindowTitle({}).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                            size.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window) {
    SetWindowIcon(window);
    renderer = CreateWindowRenderer(window);
  }
  if (renderer)
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                kPlaneHeight);
  if (!texture) {
    std::fprintf(stderr, "wv: cannot open the window: %s\n", SDL_GetError());
    throw ShutDownRequest{kNoWindowStatus};
  }
  SDL_SetWindowMinimumSize(window, 320, 240);
  SDL_ShowCursor(SDL_DISABLE);  // the mouse driver's own pointer is drawn instead
  SDL_StartTextInput();
  if (!settings.keyLog.empty()) {
    keyLog.reset(std::fopen(settings.keyLog.c_str(), "ae"));
    if (!keyLog) std::fprintf(stderr, "wv: cannot write key log %s\n", settings.keyLog.c_str());
  }
  openedAt = std::chrono::steady_clock::now();
}

PictureShape SdlFrontEnd::Shape() const {
  return settings.squarePixels ? PictureShape{kScreenWidth, machine->video.VisibleHeight()} : kMonitorShape;
}

WindowGeometry SdlFrontEnd::Geometry() const {
  WindowGeometry g{};
  SDL_GetWindowSize(window, &g.windowWidth, &g.windowHeight);
  SDL_GetRendererOutputSize(renderer, &g.drawableWidth, &g.drawableHeight);
  g.shape = Shape();
  return g;
}

void SdlFrontEnd::DrawPointer() {
  const MouseDriver& mouse = machine->mouse;
  if (!mouse.PointerVisible()) return;
  const int height = machine->video.VisibleHeight();
  for (int row = 0; row < kPointerHeight; ++row)
    for (int col = 0; kPointerShape[row][col]; ++col) {
      const int x = mouse.X() + col, y = mouse.Y() + row;
      if (x >= kScreenWidth || y >= height) continue;
      pixels[size_t(y) * kScreenWidth + x] = kPointerShape[row][col] == '#' ? kPointerOutline : kPointerFill;
    }
}

SdlFrontEnd::RowBand SdlFrontEnd::ChangedRows() const {
  const VideoAdapter& video = machine->video;
  const MouseDriver& mouse = machine->mouse;
  const int height = video.VisibleHeight();
  if (shown.mode != video.Mode()) return {0, height};
  RowBand band{height, 0};
  const auto include = [&](int first, int end) {
    band.first = std::min(band.first, std::max(first, 0));
    band.end = std::max(band.end, std::min(end, height));
  };
  const auto rowDiffers = [&](int y) {
    const size_t at = size_t(y) * kBytesPerLine;
    for (size_t p = 0; p < video.planes.size(); ++p)
      if (std::memcmp(&video.planes[p][at], &shown.planes[p][at], kBytesPerLine) != 0) return true;
    return false;
  };
  int first = 0, end = height;
  while (first < height && !rowDiffers(first)) ++first;
  while (end > first && !rowDiffers(end - 1)) --end;
  if (first < end) include(first, end);
  // The pointer is drawn over the planes: its old place shows them again.
  const bool pointer = mouse.PointerVisible();
  const bool pointerMoved =
      shown.pointer != pointer || (pointer && (shown.pointerX != mouse.X() || shown.pointerY != mouse.Y()));
  if (pointerMoved && shown.pointer) include(shown.pointerY, shown.pointerY + kPointerHeight);
  if (pointerMoved && pointer) include(mouse.Y(), mouse.Y() + kPointerHeight);
  return band;
}

void SdlFrontEnd::ShowTitle() {
  const ShownDocument& document = machine->desktop.Document();
  if (document == shownDocument) return;
  shownDocument = document;
  // Xlib converts titles by the C library's locale; the program's is "C",
  // which has no dash of this kind, so a UTF-8 one is lent for the call.
  const std::string locale = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, kUtf8Locale);
  SDL_SetWindowTitle(window, WindowTitle(document).c_str());
  std::setlocale(LC_CTYPE, locale.c_str());
}

void SdlFrontEnd::Present() {
  ShowTitle();
  const RowBand band = ChangedRows();
  if (band.first >= band.end && !windowChanged) return;
  const uint64_t began = MicrosSinceOpening(), beganWorking = ThreadCpuMicros();
  const VideoAdapter& video = machine->video;
  const MouseDriver& mouse = machine->mouse;
  // Only the rows that changed are drawn again and handed to the texture.
  if (band.first < band.end) {
    for (size_t p = 0; p < video.planes.size(); ++p) {
      const size_t from = size_t(band.first) * kBytesPerLine, to = size_t(band.end) * kBytesPerLine;
      std::copy(&video.planes[p][from], &video.planes[p][0] + to, &shown.planes[p][from]);
    }
    shown.mode = video.Mode();
    shown.pointer = mouse.PointerVisible();
    shown.pointerX = mouse.X(), shown.pointerY = mouse.Y();
    video.RenderRgbRows(pixels.data(), band.first, band.end);
    DrawPointer();
    const SDL_Rect rows{0, band.first, kScreenWidth, band.end - band.first};
    SDL_UpdateTexture(texture, &rows, &pixels[size_t(band.first) * kScreenWidth],
                      kScreenWidth * int(sizeof(uint32_t)));
  }
  windowChanged = false;

  const SDL_Rect source{0, 0, kScreenWidth, video.VisibleHeight()};
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  const PixelRect r = PictureRect(w, h, Shape());
  const SDL_Rect target{r.x, r.y, r.w, r.h};
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, &source, &target);
  SDL_RenderPresent(renderer);
  lastPresentMicros = MicrosSinceOpening();
  // A busy program spends at most a fifth of its time on the picture, even
  // where presenting is slow (software rendering).
  presentEveryMicros = std::max(kPresentEveryMicros, 4 * (lastPresentMicros - began));
  // By the processor time it took: a present that waits for the display's
  // refresh costs nothing while it waits.
  runPresentEveryMicros =
      std::max(kRunPresentEveryMicros, kRunPictureShareDivisor * (ThreadCpuMicros() - beganWorking));
}

void SdlFrontEnd::Log(const char* format, int a, int b, int c) {
  if (!keyLog) return;
  std::fprintf(keyLog.get(), format, a, b, c);
  std::fflush(keyLog.get());
}

void SdlFrontEnd::HandKey(BiosKey key) {
  Log("key %d %d\n", key.ascii, key.scan);
  machine->keyboard.KeyDown(key.ascii, key.scan);
}

void SdlFrontEnd::SetButtons(int16_t newButtons) {
  if (newButtons == buttons) return;
  buttons = newButtons;
  MouseDriver& mouse = machine->mouse;
  Log("mouse %d %d %d\n", mouse.X(), mouse.Y(), buttons);
  mouse.Buttons(buttons);
}

// A window manager frames its windows; SDL reads the frame's size from it.
// Where SDL cannot tell, the window is taken to be managed.
bool SdlFrontEnd::WindowManaged() const {
  int top = 0, left = 0, bottom = 0, right = 0;
  return SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0 || top || left || bottom ||
         right;
}

// Full screen is the window manager's to give. On a display without one
// nobody would resize the window, so it is moved over the display itself.
void SdlFrontEnd::ToggleFullScreen() {
  if (ownFullScreen) {
    SDL_SetWindowSize(window, windowedPlace.w, windowedPlace.h);
    SDL_SetWindowPosition(window, windowedPlace.x, windowedPlace.y);
    ownFullScreen = false;
    return;
  }
  const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Rect display{};
  if (full || WindowManaged() || SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) != 0) {
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  SDL_GetWindowPosition(window, &windowedPlace.x, &windowedPlace.y);
  SDL_GetWindowSize(window, &windowedPlace.w, &windowedPlace.h);
  SDL_SetWindowPosition(window, display.x, display.y);
  SDL_SetWindowSize(window, display.w, display.h);
  ownFullScreen = true;
}

// A script's drop and wheel come in through SDL's queue, as the desktop's do.
bool SdlFrontEnd::DropFile(const std::string& path) {
  SDL_Event event{};
  event.type = SDL_DROPFILE;
  event.drop.file = SDL_strdup(path.c_str());
  event.drop.windowID = SDL_GetWindowID(window);
  if (SDL_PushEvent(&event) != 1) SDL_free(event.drop.file);
  return false;
}

bool SdlFrontEnd::TurnWheel(int notches) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.windowID = SDL_GetWindowID(window);
  event.wheel.y = notches;
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&event);
  return false;
}

void SdlFrontEnd::SetMouse(int x, int y, int16_t newButtons) {
  machine->mouse.Move(x, y);
  SetButtons(newButtons);
}

void SdlFrontEnd::HandleKeyDown(const SDL_Event& event) {
  KeyboardBuffer& keyboard = machine->keyboard;
  const KeyDownMapping mapping = MapKeyDown(event.key.keysym.sym, event.key.keysym.mod);
  // SDL queues a key's text right behind its press: take it with the press,
  // so one press gives one code.
  SDL_Event text;
  const bool hasText = SDL_PeepEvents(&text, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                       text.type == SDL_TEXTINPUT &&
                       SDL_PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1;
  switch (mapping.kind) {
    case KeyDownMapping::Code:
      HandKey(mapping.key);
      return;
    case KeyDownMapping::FullScreen:
      ToggleFullScreen();
      break;
    case KeyDownMapping::Text: {
      const std::vector<BiosKey> keys = hasText ? TextKeys(text.text.text) : std::vector<BiosKey>{};
      if (keys.empty()) break;
      HandKey(keys.front());
      // More than one character for one press (an input method): the rest
      // as presses and releases of their own.
      for (size_t i = 1; i < keys.size(); ++i) HandKey(keys[i]), keyboard.KeyUp();
      return;
    }
    case KeyDownMapping::Unbuffered:
      break;
  }
  keyboard.KeyDown(mapping.key.ascii, mapping.key.scan, false);
}

bool SdlFrontEnd::Handle(const SDL_Event& event) {
  MouseDriver& mouse = machine->mouse;
  switch (event.type) {
    case SDL_QUIT:
      // In the main screen the editor quits as by Q, which may ask first;
      // anywhere else the run ends at once.
      if (machine->desktop.WindowClosed()) return true;
      throw ShutDownRequest{kClosedStatus};
    case SDL_KEYDOWN:
      HandleKeyDown(event);
      return true;
    case SDL_KEYUP:
      machine->keyboard.KeyUp();
      return true;
    case SDL_TEXTINPUT:
      // Text without a press of its own (an input method).
      for (const BiosKey key : TextKeys(event.text.text)) HandKey(key), machine->keyboard.KeyUp();
      return true;
    case SDL_MOUSEMOTION: {
      const ScreenPoint p = WindowToScreen(event.motion.x, event.motion.y, Geometry(), kScreenWidth,
                                           machine->video.VisibleHeight());
      mouse.Move(p.x, p.y);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int bit = event.button.button == SDL_BUTTON_LEFT    ? kPointerButtonLeft
                      : event.button.button == SDL_BUTTON_RIGHT ? kPointerButtonRight
                                                                : 0;
      if (!bit) return false;
      const ScreenPoint p = WindowToScreen(event.button.x, event.button.y, Geometry(), kScreenWidth,
                                           machine->video.VisibleHeight());
      mouse.Move(p.x, p.y);
      SetButtons(int16_t(event.type == SDL_MOUSEBUTTONDOWN ? buttons | bit : buttons & ~bit));
      return true;
    }
    case SDL_AUDIODEVICEREMOVED:
      audio.DeviceRemoved(event.adevice.which, event.adevice.iscapture);
      return false;
    case SDL_DROPFILE: {
      const bool taken = machine->desktop.FileDropped(event.drop.file);
      SDL_free(event.drop.file);
      return taken;
    }
    case SDL_DROPTEXT:
      SDL_free(event.drop.file);
      return false;
    case SDL_MOUSEWHEEL: {
      const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      if (!machine->desktop.WheelTurned(notches)) return false;
      Log("wheel %d\n", notches, 0);
      return true;
    }
    case SDL_WINDOWEVENT:
      windowChanged = true;  // resized, exposed, moved between screens
      return false;
    default:
      return false;
  }
}

bool SdlFrontEnd::HandleQueuedEvents() {
  bool input = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) input |= Handle(event);
  return input;
}

uint64_t SdlFrontEnd::MicrosSinceOpening() const {
  const auto elapsed = std::chrono::steady_clock::now() - openedAt;
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

std::optional<uint64_t> SdlFrontEnd::ScriptMillisUntilDue() {
  const std::optional<uint64_t> dueAt = script.NextDueMicros();
  if (!dueAt) return std::nullopt;
  const uint64_t now = MicrosSinceOpening();
  return *dueAt > now ? (*dueAt - now + 999) / 1000 : 0;
}

void SdlFrontEnd::CatchUpToWallClock() { clock.CatchUp(MicrosSinceOpening()); }

void SdlFrontEnd::WaitForInput() {
  if (!window) OpenWindow();
  while (!WaitForDue(true)) {
  }
}

int SdlFrontEnd::MillisUntilDue() {
  int timeout = -1;
  if (const std::optional<uint64_t> due = ScriptMillisUntilDue()) timeout = int(std::max<uint64_t>(*due, 1));
  if (clock.Busy())
    timeout = timeout < 0 ? clock.MillisUntilDue() : std::min(timeout, clock.MillisUntilDue());
  return timeout;
}

void SdlFrontEnd::BeforeEvent() { EndRunOnSignal(); }

bool SdlFrontEnd::WaitForDue(bool waiting) {
  EndRunOnSignal();
  CatchUpToWallClock();
  if (script.Deliver(*machine, *this, waiting) || HandleQueuedEvents()) return true;
  if (waiting || MicrosSinceOpening() - lastPresentMicros >= runPresentEveryMicros) Present();
  // Blocks without using the processor; wakes for a scripted event when
  // due, when the sound card wants more, and to look for an end signal.
  const int due = MillisUntilDue();
  SDL_Event event;
  const bool got =
      SDL_WaitEventTimeout(&event, due < 0 ? kSignalCheckMillis : std::min(due, kSignalCheckMillis));
  return got && Handle(event);
}

void SdlFrontEnd::PollInput() {
  if (!window) OpenWindow();
  EndRunOnSignal();
  // A sound run polls in a loop: each poll waits for what falls due next.
  if (clock.Busy() && machine->timer.HandlerInstalled()) {
    WaitForDue(false);
    return;
  }
  // Called very often (per column of a waveform redraw): SDL is asked at
  // most once a millisecond.
  const uint64_t now = MicrosSinceOpening();
  if (now / 1000 == lastPumpMicros / 1000) return;
  lastPumpMicros = now;
  CatchUpToWallClock();
  script.Deliver(*machine, *this, false);
  HandleQueuedEvents();
  if (now - lastPresentMicros >= presentEveryMicros) Present();
}

}  // namespace wv
