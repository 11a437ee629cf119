// The sound card and the microphone through SDL. The main thread renders the
// machine's sound into one lock-free ring that the card's callback plays,
// and the capture callback fills another that the Sound Blaster reads; the
// rings are all the threads share.
#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "frontends/sdl/audio_devices.h"
#include "platform/audio_renderer.h"
#include "platform/sound_input.h"

namespace wv {

class Machine;

// One producer thread, one consumer thread; counts only grow.
class SampleRing {
 public:
  explicit SampleRing(size_t capacity) : samples(capacity) {}
  size_t Size() const {
    return size_t(written.load(std::memory_order_acquire) - read.load(std::memory_order_acquire));
  }
  size_t Room() const { return samples.size() - Size(); }
  // Producer side.
  size_t Push(const int16_t* from, size_t count);
  // Consumer side: at most count samples; how many were taken.
  size_t Pop(int16_t* to, size_t count);
  // Producer side: the consumer skips everything pushed so far.
  void DropAll() { dropTo.store(written.load(std::memory_order_relaxed), std::memory_order_release); }

 private:
  std::vector<int16_t> samples;
  std::atomic<uint64_t> written{0}, read{0}, dropTo{0};
};

class SdlAudio {
 public:
  SdlAudio() = default;
  ~SdlAudio() { Close(); }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens the default sound output and connects the machine's devices; the
  // microphone opens at the Sound Blaster's first read. No card is no error.
  // An input the machine already has (a file) keeps its place.
  void Open(Machine& machine);
  // Also hands everything rendered to `sink` (at kCardRate), card or none;
  // before Open.
  void RecordTo(AudioRenderer::Sink sink) { record = std::move(sink); }
  // The devices to open instead of the system's own; before Open.
  void Choose(AudioDeviceChoice choice) { devices = std::move(choice); }
  void Close();
  bool HasCard() const { return output != 0; }
  SDL_AudioDeviceID Card() const { return output; }
  // SDL's word that a device was unplugged: without the card the emulated
  // time follows the wall clock, without the microphone the input hears
  // silence. Other devices are none of ours.
  void DeviceRemoved(SDL_AudioDeviceID device, bool isCapture);

  // The front end's poll point: with a card, emulated time runs while a
  // timer handler does, as far as keeps the card fed kLeadMillis ahead;
  // without one it follows the wall clock.
  void CatchUp(Machine& machine, uint64_t wallMicros);

  static constexpr int kCardRate = 48000;
  static constexpr uint64_t kLeadMillis = 40;

 private:
  static void PlayCallback(void* self, Uint8* stream, int bytes);
  static void CaptureCallback(void* self, Uint8* stream, int bytes);
  uint8_t ReadInput(uint64_t periods);
  bool OpenCapture();

  Machine* machine = nullptr;
  SDL_AudioDeviceID output = 0, capture = 0;
  // The disk driver writes and reads files as fast as it is served, so its
  // callbacks wait for the stream instead of padding or dropping.
  bool fileDriver = false;
  std::atomic<bool> closing{false};
  SampleRing played{1 << 15}, heard{1 << 15};
  uint64_t openedAt = 0;  // emulated moment the renderer started
  bool captureTried = false, warned = false;
  std::unique_ptr<InputResampler> resampler;
  AudioRenderer::Sink record;
  AudioDeviceChoice devices;
};

}  // namespace wv
