// The machine's sound in files, for both front ends: what the devices
// produce as a WAV file, every byte the handlers hand them as a log, and the
// Sound Blaster's input from a WAV file or from raw 8-bit bytes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "frontends/wav_file.h"
#include "host/device_log.h"
#include "host/sound_input.h"
#include "machine/audio_renderer.h"
#include "machine/sound_input.h"
#include "machine/timer.h"

namespace wv {

class Machine;

// What a sound card of today plays: --audio-out is rendered as a user hears it.
constexpr uint32_t kAudioOutRate = 48000;

class SoundFiles : private DeviceLog, private SoundInput {
 public:
  // Connect the file named (empty: none) to the machine's sound devices: the
  // log of every byte they are handed, the Sound Blaster's input. The error
  // to report, or empty.
  std::string OpenDeviceLog(Machine& machine, const std::string& deviceLog);
  std::string OpenAudioIn(Machine& machine, const std::string& audioIn);
  // Opens the WAV file that AudioOutSink() writes, at `rate`; the error to
  // report, or empty.
  std::string OpenAudioOut(const std::string& audioOut, uint32_t rate);
  // The rate of the WAV file, when it is known only once the card is open.
  void SetAudioOutRate(uint32_t rate) { wav.SetRate(rate); }
  // Writes rendered sound into the WAV file; empty when none is open.
  AudioRenderer::Sink AudioOutSink();
  // Renders the sound up to the machine's present moment and on until it
  // has died away, and closes the files; the error to report (a file not
  // written whole), or empty.
  std::string Finish(Machine& machine);

 private:
  void Append(uint8_t byte) override;
  uint8_t Read(uint64_t periods) override;

  WavWriter wav;
  bool wavOpen = false;
  std::string wavName, logName;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> log{nullptr, &std::fclose};
  bool logFailed = false;
  // --audio-in, read as the card takes it.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> input{nullptr, &std::fclose};
  WavReader wavInput;
  size_t headNext = 0;  // raw input: the next of the bytes the WAV check read
  std::unique_ptr<InputResampler> resampler;
  const ProgrammableTimer* timer = nullptr;  // whose tick rate a WAV file is resampled to
};

}  // namespace wv
