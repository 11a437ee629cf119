#include "frontends/sdl/sdl_audio.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/machine.h"

namespace wv {

namespace {
constexpr int kCallbackSamples = 512;
constexpr int kFileWaitMillis = 50;
// A microphone read after a pause would first hear old sound: more than this
// much waiting is skipped.
constexpr size_t kMostBacklog = SdlAudio::kCardRate / 10;

SDL_AudioSpec WantedSpec(SDL_AudioCallback callback, void* self) {
  SDL_AudioSpec wanted{};
  wanted.freq = SdlAudio::kCardRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kCallbackSamples;
  wanted.callback = callback;
  wanted.userdata = self;
  return wanted;
}
}  // namespace

size_t SampleRing::Push(const int16_t* from, size_t count) {
  const uint64_t w = written.load(std::memory_order_relaxed);
  const size_t n = std::min(count, Room());
  for (size_t i = 0; i < n; ++i) samples[(w + i) % samples.size()] = from[i];
  written.store(w + n, std::memory_order_release);
  return n;
}

size_t SampleRing::Pop(int16_t* to, size_t count) {
  uint64_t r = std::max(read.load(std::memory_order_relaxed), dropTo.load(std::memory_order_acquire));
  const size_t n = std::min<size_t>(count, size_t(written.load(std::memory_order_acquire) - r));
  for (size_t i = 0; i < n; ++i) to[i] = samples[(r + i) % samples.size()];
  read.store(r + n, std::memory_order_release);
  return n;
}

void SdlAudio::Open(Machine& m) {
  machine = &m;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    const char* driver = SDL_GetCurrentAudioDriver();
    fileDriver = driver && std::strcmp(driver, "disk") == 0;
    const SDL_AudioSpec wanted = WantedSpec(&SdlAudio::PlayCallback, this);
    output = SDL_OpenAudioDevice(DeviceNameOrDefault(devices.playback), 0, &wanted, nullptr, 0);
  }
  openedAt = m.timer.Now();
  if (output) {
    m.sound.renderer.Open(
        kCardRate,
        [this](const int16_t* s, size_t n) {
          played.Push(s, n);
          if (record) record(s, n);
        },
        openedAt);
    m.sound.dropUnplayed = [this] { played.DropAll(); };
    SDL_PauseAudioDevice(output, 0);
  } else if (record) {
    m.sound.renderer.Open(kCardRate, record, openedAt);
  }
  if (!m.sound.input) m.sound.input = [this](uint64_t periods) { return ReadInput(periods); };
}

// The machine may be gone by now (it is made after the front end): only the
// devices are closed, which ends their callbacks.
void SdlAudio::Close() {
  closing = true;
  if (output) SDL_CloseAudioDevice(output);
  if (capture) SDL_CloseAudioDevice(capture);
  if (machine) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  output = capture = 0;
  machine = nullptr;
}

void SdlAudio::DeviceRemoved(SDL_AudioDeviceID device, bool isCapture) {
  SDL_AudioDeviceID& ours = isCapture ? capture : output;
  if (device == 0 || device != ours) return;
  SDL_CloseAudioDevice(ours);
  ours = 0;
}

void SdlAudio::CatchUp(Machine& m, uint64_t wallMicros) {
  if (!output) {
    m.CatchUp(wallMicros * kTimerClockHz / 1000000);
    return;
  }
  if (!m.timer.HandlerInstalled()) return;
  const size_t lead = kCardRate * kLeadMillis / 1000, queued = played.Size();
  if (queued >= lead) return;
  const uint64_t samples = m.sound.renderer.SamplesRendered() + (lead - queued);
  m.CatchUp(openedAt + samples * kTimerClockHz / kCardRate);
}

void SdlAudio::PlayCallback(void* self, Uint8* stream, int bytes) {
  SdlAudio& a = *static_cast<SdlAudio*>(self);
  int16_t* out = reinterpret_cast<int16_t*>(stream);
  const size_t count = size_t(bytes) / 2;
  size_t got = a.played.Pop(out, count);
  for (int waited = 0; a.fileDriver && got < count && waited < kFileWaitMillis && !a.closing; ++waited) {
    SDL_Delay(1);
    got += a.played.Pop(out + got, count - got);
  }
  std::fill(out + got, out + count, int16_t(0));
}

void SdlAudio::CaptureCallback(void* self, Uint8* stream, int bytes) {
  SdlAudio& a = *static_cast<SdlAudio*>(self);
  const int16_t* in = reinterpret_cast<const int16_t*>(stream);
  const size_t count = size_t(bytes) / 2;
  size_t put = a.heard.Push(in, count);
  for (; a.fileDriver && put < count && !a.closing; SDL_Delay(1)) put += a.heard.Push(in + put, count - put);
}

bool SdlAudio::OpenCapture() {
  captureTried = true;
  const SDL_AudioSpec wanted = WantedSpec(&SdlAudio::CaptureCallback, this);
  capture = SDL_OpenAudioDevice(DeviceNameOrDefault(devices.capture), 1, &wanted, nullptr, 0);
  if (!capture) return false;
  resampler = std::make_unique<InputResampler>(kCardRate, [this](float& s) {
    int16_t v;
    if (!heard.Pop(&v, 1)) return false;
    s = v / 32768.0f;
    return true;
  });
  SDL_PauseAudioDevice(capture, 0);
  return true;
}

uint8_t SdlAudio::ReadInput(uint64_t periods) {
  if (!captureTried) OpenCapture();
  if (!capture) {
    if (!warned) std::fputs(kNoInputWarning, stderr);
    warned = true;
    return 128;
  }
  if (!fileDriver && heard.Size() > kMostBacklog) {
    int16_t skipped[1024];
    while (heard.Size() > kMostBacklog / 4)
      heard.Pop(skipped, std::min<size_t>(1024, heard.Size() - kMostBacklog / 4));
  }
  return resampler->Read(periods);
}

}  // namespace wv
