#include "frontends/sdl/sdl_audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/machine.h"

namespace wv {

const char* const kDropoutsText =
    "wv: the sound card ran short %llu times; it was then fed up to %u ms ahead\n";
const char* const kMicrophoneDryText = "wv: the microphone's sound ran out %llu times while recording\n";

namespace {
constexpr int kCallbackSamples = 512;
constexpr int kFileWaitMillis = 50;
// A recording starts once the ring holds this much of the microphone's
// sound (or, where it cannot wait for it, with silence until the first sound
// and this much more), enough for the emulated time's steps (up to a refill),
// the microphone's chunks and their lateness; a lead that grows puts as much
// silence in. A ring this many margins fuller than it should be is skipped
// down at once; smaller changes are made up by nudging the ratio, in
// proportion to how far the ring's mean fill over a stretch of emulated time
// is from the first stretch's (in seconds): the fill settles where the nudge
// makes up for the microphone's drift, as far as that drift goes.
constexpr uint32_t kInputMarginMillis = 60;
// The most a recording's first read waits for the microphone's first sound
// (a device that never sends any).
constexpr uint32_t kMostMicrophoneWaitMillis = 250;
constexpr size_t kInputSkipFactor = 4;
constexpr uint64_t kCorrectionPeriods = kTimerClockHz / 4;
constexpr double kFillGain = 0.25, kMostDriftCorrection = 0.01;

SDL_AudioSpec WantedSpec(SDL_AudioCallback callback, void* self) {
  SDL_AudioSpec wanted{};
  wanted.freq = SdlAudio::kWantedRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kCallbackSamples;
  wanted.callback = callback;
  wanted.userdata = self;
  return wanted;
}

uint64_t SteadyMicros() {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

// The disk driver plays in real time only when given a delay.
bool DiskDriverRunsFlatOut() {
  const char* delay = std::getenv("SDL_DISKAUDIODELAY");
  return delay && std::atoi(delay) == 0;
}
}  // namespace

void SdlAudio::Open(Machine& m) {
  machine = &m;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    const char* driver = SDL_GetCurrentAudioDriver();
    fileDriverWaits = driver && std::strcmp(driver, "disk") == 0 && DiskDriverRunsFlatOut();
    const SDL_AudioSpec wanted = WantedSpec(&SdlAudio::PlayCallback, this);
    SDL_AudioSpec obtained{};
    output = SDL_OpenAudioDevice(DeviceNameOrDefault(devices.playback), 0, &wanted, &obtained,
                                 SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (output) cardRate = uint32_t(obtained.freq), deviceSamples = obtained.samples;
  }
  openedAt = m.timer.Now();
  if (record && recordRate) recordRate(cardRate);
  if (output) {
    m.sound.renderer.Open(
        cardRate, [this](const int16_t* s, size_t n) { played.Push(s, n); }, openedAt);
    SDL_PauseAudioDevice(output, 0);
  } else if (record) {
    m.sound.renderer.Open(cardRate, record, openedAt);
  }
}

void SdlAudio::StopPlaying() {
  if (output) SDL_CloseAudioDevice(output);
  output = 0;
  PassRecording();
}

void SdlAudio::ReportShortfalls(uint32_t mostLeadMillis) const {
  if (const uint64_t times = Dropouts())
    std::fprintf(stderr, kDropoutsText, (unsigned long long)times, unsigned(mostLeadMillis));
  if (const uint64_t times = MicrophoneDry())
    std::fprintf(stderr, kMicrophoneDryText, (unsigned long long)times);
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

uint64_t SdlAudio::PlayedSinceCallback() const {
  const uint64_t since = SteadyMicros() - callbackMicros.load(std::memory_order_acquire);
  return std::min<uint64_t>(since * cardRate / 1000000, deviceSamples);
}

// The card plays what the last callback took, from the moment it took it.
uint64_t SdlAudio::RenderedPlayed() const {
  const uint64_t taken = takenAtCallback.load(std::memory_order_acquire);
  const uint64_t playing = PlayedSinceCallback();
  return taken > deviceSamples ? taken - deviceSamples + playing : 0;
}

uint64_t SdlAudio::CardSamplesPlayed() const {
  const uint64_t given = cardSamplesAtCallback.load(std::memory_order_acquire);
  return given + PlayedSinceCallback();
}

void SdlAudio::DropUnplayed() {
  played.DropAll();
  stopped.store(true, std::memory_order_release);
  stoppedRun = machine->timer.HandlerStarts();
}

void SdlAudio::AtPoll() {
  PassRecording();
  if (machine->timer.HandlerStarts() != stoppedRun) stopped.store(false, std::memory_order_release);
}

void SdlAudio::PassRecording() {
  int16_t chunk[1024];
  for (size_t n; (n = playedCopy.Pop(chunk, std::size(chunk)));)
    if (record) record(chunk, n);
}

void SdlAudio::PlayCallback(void* self, Uint8* stream, int bytes) {
  SdlAudio& a = *static_cast<SdlAudio*>(self);
  const size_t count = size_t(bytes) / 2;
  for (int waited = 0; a.fileDriverWaits && a.played.Size() < count && waited < kFileWaitMillis && !a.closing;
       ++waited)
    SDL_Delay(1);
  a.Play(reinterpret_cast<int16_t*>(stream), count);
  a.callbackMicros.store(SteadyMicros(), std::memory_order_release);
  a.takenAtCallback.store(a.played.Taken(), std::memory_order_release);
  a.cardSamplesAtCallback.fetch_add(count, std::memory_order_acq_rel);
}

// A stop and a starved card both fade out, and what follows fades in, so
// the card never steps; a starved card holds its last sample as it fades.
void SdlAudio::Play(int16_t* out, size_t count) {
  const float step = 1000.0f / float(cardRate * kRampMillis);
  for (size_t i = 0; i < count; ++i) {
    const bool dropping = played.DropPending();
    int16_t s;
    if (played.Pop(&s, 1)) {
      starved = false;
      lastPlayed = s;
    } else {
      if (!starved && feeding.load(std::memory_order_relaxed))
        dropouts.fetch_add(1, std::memory_order_relaxed);
      starved = true;
    }
    // A run the user stopped stays silent: its tail is rendered, not heard.
    const float target = dropping || starved || stopped.load(std::memory_order_acquire) ? 0.0f : 1.0f;
    gain = target > gain ? std::min(target, gain + step) : std::max(target, gain - step);
    if (dropping && gain == 0) {
      // What follows a stop comes with the next rendering: no dropout.
      played.SkipDropped();
      starved = true;
    }
    out[i] = int16_t(std::lround(lastPlayed * gain));
  }
  playedCopy.Push(out, count);
}

void SdlAudio::CaptureCallback(void* self, Uint8* stream, int bytes) {
  SdlAudio& a = *static_cast<SdlAudio*>(self);
  const int16_t* in = reinterpret_cast<const int16_t*>(stream);
  const size_t count = size_t(bytes) / 2;
  size_t put = a.heard.Push(in, count);
  for (; a.fileDriverWaits && put < count && !a.closing; SDL_Delay(1))
    put += a.heard.Push(in + put, count - put);
}

// What the microphone heard before it was opened for this recording is not
// wanted.
bool SdlAudio::OpenMicrophone() {
  if (!capture) {
    const SDL_AudioSpec wanted = WantedSpec(&SdlAudio::CaptureCallback, this);
    SDL_AudioSpec obtained{};
    capture = SDL_OpenAudioDevice(DeviceNameOrDefault(devices.capture), 1, &wanted, &obtained,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!capture) return false;
    captureRate = uint32_t(obtained.freq);
    SDL_PauseAudioDevice(capture, 0);
  }
  int16_t stale[1024];
  while (heard.Pop(stale, std::size(stale))) {
  }
  earlierDry = MicrophoneDry();
  microphone = std::make_unique<MicrophoneReader>(heard, captureRate, !fileDriverWaits);
  return true;
}

uint64_t SdlAudio::WaitForMicrophone() {
  const uint64_t began = CardSamplesPlayed();
  for (uint32_t waited = 0;
       heard.Size() < microphone->Margin() && waited < kMostMicrophoneWaitMillis && !closing; ++waited)
    SDL_Delay(1);
  const uint64_t waited = CardSamplesPlayed() - began;
  if (heard.Size() >= microphone->Margin()) microphone->StartFull();
  return waited;
}

uint8_t SdlAudio::ReadMicrophone(uint64_t periods, uint32_t leadMillis) {
  return microphone->Read(periods, machine->timer.Channel0Divisor(), size_t(captureRate) * leadMillis / 1000);
}

MicrophoneReader::MicrophoneReader(SampleRing& ring, uint32_t rate, bool followsClock)
    : ring(ring),
      followsClock(followsClock),
      margin(size_t(rate) * kInputMarginMillis / 1000),
      rate(rate),
      resampler(
          rate, [this](float& s) { return Pull(s); }, followsClock) {}

bool MicrophoneReader::Pull(float& s) {
  s = 0;
  if (followsClock && !heardAny) {
    if (!ring.Size()) return true;
    heardAny = true, padding += margin;
  }
  if (padding) return --padding, true;
  int16_t v;
  if (!ring.Pop(&v, 1)) return timesDry += heardAny, false;
  s = v / 32768.0f;
  return true;
}

uint8_t MicrophoneReader::Read(uint64_t periods, uint32_t divisor, size_t lead) {
  if (!followsClock) return resampler.Read(periods, divisor);
  // Emulated time runs further ahead of the microphone from now on: the ring
  // would fall short by as much, so as much silence comes first.
  if (!leadSeen) leadSeen = lead;
  if (lead > leadSeen) padding += lead - leadSeen, leadSeen = lead;
  if (heardAny) {
    if (!fillReads) fillSince = periods;
    fillSum += double(ring.Size() + padding), ++fillReads;
    if (periods - fillSince >= kCorrectionPeriods) Correct(lead);
  }
  return resampler.Read(periods, divisor);
}

void MicrophoneReader::Correct(size_t lead) {
  const double fill = fillSum / double(fillReads);
  fillSum = 0, fillReads = 0;
  // The first stretch shows the mean fill the start gave (the reads come in
  // bursts, the microphone in chunks): that is the fill kept. A lead that has
  // shrunk since leaves the ring that much fuller, and it may stay so.
  if (!target) target = fill;
  const double kept = target + double(leadSeen - lead);
  int16_t skipped[1024];
  while (double(ring.Size()) > kept + double(kInputSkipFactor * margin))
    ring.Pop(skipped, std::min(std::size(skipped), ring.Size() - size_t(kept)));
  // More of the stream per tick while the ring is too full.
  const double faster =
      std::clamp((fill - kept) / rate * kFillGain, -kMostDriftCorrection, kMostDriftCorrection);
  resampler.SetRatioCorrection(1 / (1 + faster));
}

}  // namespace wv
