// The sound card and the microphone through SDL. The main thread renders the
// machine's sound into one lock-free ring that the card's callback plays,
// and the capture callback fills another that the Sound Blaster reads; the
// rings are all the threads share. How far emulated time runs ahead of the
// card is the card clock's to say (card_clock.h).
#pragma once
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "frontends/sdl/audio_devices.h"
#include "frontends/sdl/sample_ring.h"
#include "machine/audio_renderer.h"
#include "machine/sound_input.h"

namespace wv {

class Machine;

// Standard error's text at the end when the card ran short: how often, and
// the longest lead it was then given.
extern const char* const kDropoutsText;
// And when a recording found the microphone's ring empty: how often.
extern const char* const kMicrophoneDryText;

// The Sound Blaster's reads of a microphone that fills `ring` on a clock of
// its own: the ring is kept at a fill that never runs dry, the drift of that
// clock against ours made up by nudging the resampler's ratio.
class MicrophoneReader {
 public:
  // followsClock false: the stream comes as fast as it is taken (a file
  // written flat out), so there is no clock to follow nor to wait for.
  MicrophoneReader(SampleRing& ring, uint32_t rate, bool followsClock);
  MicrophoneReader(const MicrophoneReader&) = delete;
  MicrophoneReader& operator=(const MicrophoneReader&) = delete;
  // The input for a read at the emulated moment `periods`, the timer ticking
  // every `divisor` periods, emulated time running `lead` microphone samples
  // ahead of the wall clock at least; unsigned 8-bit.
  uint8_t Read(uint64_t periods, uint32_t divisor, size_t lead);
  // Times the ring was found empty once the microphone's sound had begun.
  uint64_t TimesDry() const { return timesDry; }
  // Before the first read: how much sound the ring should hold for the
  // recording to start from it with no silence before; then call StartFull.
  size_t Margin() const { return margin; }
  bool Started() const { return heardAny; }
  void StartFull() { heardAny = true; }

 private:
  bool Pull(float& sample);
  void Correct(size_t lead);

  SampleRing& ring;
  bool followsClock, heardAny = false;
  size_t margin, padding = 0;  // silence still to come before the ring's samples
  size_t leadSeen = 0;         // the longest lead in this recording
  double rate, target = 0;     // the mean fill kept
  InputResampler resampler;
  // The ring's fill summed over the reads since the emulated moment fillSince.
  double fillSum = 0;
  uint64_t fillReads = 0, fillSince = 0, timesDry = 0;
};

class SdlAudio {
 public:
  SdlAudio() = default;
  ~SdlAudio() { Close(); }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens the default sound output at the rate it likes best and renders the
  // machine's sound for it. No card is no error.
  void Open(Machine& machine);
  // Also hands `sink` what the card played (or, without a card, everything
  // rendered), after telling `rate` its rate; before Open.
  void RecordTo(AudioRenderer::Sink sink, std::function<void(uint32_t)> rate) {
    record = std::move(sink), recordRate = std::move(rate);
  }
  // The devices to open instead of the system's own; before Open.
  void Choose(AudioDeviceChoice choice) { devices = std::move(choice); }
  void Close();
  // Closes the card and hands the recording the last it played.
  void StopPlaying();
  // Says on standard error how often the card ran short (it was then fed up
  // to `mostLeadMillis` ahead) and the microphone's sound ran out, if ever:
  // worth knowing on a machine too busy to keep up.
  void ReportShortfalls(uint32_t mostLeadMillis) const;
  bool HasCard() const { return output != 0; }
  SDL_AudioDeviceID Card() const { return output; }
  // SDL's word that a device was unplugged: without the card the emulated
  // time follows the wall clock, without the microphone the input hears
  // silence. Other devices are none of ours.
  void DeviceRemoved(SDL_AudioDeviceID device, bool isCapture);

  // The card as the main thread sees it: its rate, the emulated moment its
  // rendering began, how much of that the card has played by now, and all it
  // has played, silence too (the card's clock).
  uint32_t CardRate() const { return cardRate; }
  uint64_t RenderedFrom() const { return openedAt; }
  uint64_t RenderedPlayed() const;
  uint64_t CardSamplesPlayed() const;
  // Rendered samples the card has still to play.
  size_t Queued() const { return played.Queued(); }
  // False for the disk driver without a delay, which runs flat out.
  bool PlaysInRealTime() const { return output && !fileDriverWaits; }
  // Drops what the card has not played yet: the run stays silent, its tail
  // rendered and not heard, until the next run starts.
  void DropUnplayed();
  // At each poll: the recording gets what the card played, and a run that
  // started since a stop is heard.
  void AtPoll();
  // Whether the main thread renders sound now (a run, or its tail): a card
  // that finds nothing to play then runs short.
  void SetFeeding(bool on) { feeding.store(on, std::memory_order_relaxed); }
  // Times the card found nothing to play while a sound was going on.
  uint64_t Dropouts() const { return dropouts.load(std::memory_order_relaxed); }

  // Opens the microphone as the card is made to listen, so it has sound by
  // the first read, and starts a recording afresh; false when none opens.
  bool OpenMicrophone();
  bool MicrophoneOpen() const { return capture && microphone; }
  bool MicrophoneStarted() const { return microphone->Started(); }
  // A recording's first read waits until the microphone has heard its
  // margin: the card's samples played meanwhile.
  uint64_t WaitForMicrophone();
  // The microphone's sample for a read at the emulated moment `periods`,
  // emulated time running `leadMillis` ahead of the wall clock.
  uint8_t ReadMicrophone(uint64_t periods, uint32_t leadMillis);
  // Reads that found the microphone's ring empty, in every recording so far.
  uint64_t MicrophoneDry() const { return earlierDry + (microphone ? microphone->TimesDry() : 0); }

  static constexpr int kWantedRate = 48000;
  // A stop or a starved card fades to silence over this long, and sound
  // fades in again as long.
  static constexpr uint32_t kRampMillis = 5;

 private:
  static void PlayCallback(void* self, Uint8* stream, int bytes);
  static void CaptureCallback(void* self, Uint8* stream, int bytes);
  void Play(int16_t* out, size_t count);
  void PassRecording();
  // Between callbacks, the part of the last one's buffer played since.
  uint64_t PlayedSinceCallback() const;

  Machine* machine = nullptr;
  SDL_AudioDeviceID output = 0, capture = 0;
  uint32_t cardRate = kWantedRate, deviceSamples = 0, captureRate = 0;
  // The disk driver without a delay writes and reads files as fast as it is
  // served, so its callbacks wait for the stream instead of padding or
  // dropping; with one, it plays in real time like a card.
  bool fileDriverWaits = false;
  std::atomic<bool> closing{false};
  // Set by the main thread while it renders sound (a run, or its tail).
  std::atomic<bool> feeding{false};
  // Set by a user's stop, cleared by the next run.
  std::atomic<bool> stopped{false};
  uint64_t stoppedRun = 0;
  SampleRing played{1 << 16}, heard{1 << 16}, playedCopy{1 << 16};
  uint64_t openedAt = 0;  // emulated moment the renderer started

  // The callback's own: the fade, and the last sample it played.
  float gain = 0;
  int16_t lastPlayed = 0;
  bool starved = true;
  std::atomic<uint64_t> dropouts{0};
  std::atomic<uint64_t> callbackMicros{0}, takenAtCallback{0};
  std::atomic<uint64_t> cardSamplesAtCallback{0};  // every sample the card was given, silence too

  std::unique_ptr<MicrophoneReader> microphone;
  uint64_t earlierDry = 0;
  AudioRenderer::Sink record;
  AudioDeviceChoice devices;
  std::function<void(uint32_t)> recordRate;
};

}  // namespace wv
