// The machine's sound in files, for both front ends: what the devices
// produce as a WAV file, every byte the handlers hand them as a log, and the
// Sound Blaster's input from a WAV file or from raw 8-bit bytes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "frontends/wav_file.h"
#include "platform/audio_renderer.h"
#include "platform/device_log.h"
#include "platform/sound_input.h"
#include "platform/timer.h"

namespace wv {

class Machine;

// What a sound card of today plays: --audio-out is rendered as a user hears it.
constexpr uint32_t kAudioOutRate = 48000;

class SoundFiles : private DeviceLog, private SoundInput {
 public:
  // Connects the device log and the input file that are named (empty: none)
  // to the machine's sound devices; the error to report, or empty.
  std::string Open(Machine& machine, const std::string& deviceLog, const std::string& audioIn);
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
  WavSound input;
  size_t inputNext = 0;
  std::string rawInput;
  std::unique_ptr<InputResampler> resampler;
  const ProgrammableTimer* timer = nullptr;  // whose tick rate a WAV file is resampled to
};

}  // namespace wv
