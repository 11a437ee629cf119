#include "frontends/sound_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/machine.h"

namespace wv {

std::string SoundFiles::OpenAudioOut(const std::string& audioOut, uint32_t rate) {
  if (audioOut.empty()) return "";
  if (!wav.Open(audioOut, rate)) return "cannot write audio file " + audioOut;
  wavOpen = true;
  wavName = audioOut;
  return "";
}

AudioRenderer::Sink SoundFiles::AudioOutSink() {
  if (!wavOpen) return nullptr;
  return [this](const int16_t* samples, size_t count) { wav.Write(samples, count); };
}

std::string SoundFiles::Open(Machine& machine, const std::string& deviceLog, const std::string& audioIn) {
  if (!deviceLog.empty()) {
    log.reset(std::fopen(deviceLog.c_str(), "wbe"));  // "e": the DOS shell does not inherit it
    if (!log) return "cannot write device log " + deviceLog;
    logName = deviceLog;
    machine.sound.LogTo(*this);
  }
  if (!audioIn.empty()) {
    std::error_code ignored;
    if (std::filesystem::is_directory(audioIn, ignored))
      return "cannot read audio file " + audioIn + ": a directory";
    std::ifstream in(audioIn, std::ios::binary);
    if (!in) return "cannot read audio file " + audioIn;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    rawInput = bytes.str();
    if (std::optional<WavSound> parsed = ParseWav(rawInput)) {
      input = std::move(*parsed);
      rawInput.clear();
      // Silence after the file's end.
      resampler = std::make_unique<InputResampler>(input.rate, [this](float& s) {
        s = inputNext < input.samples.size() ? input.samples[inputNext++] : 0.0f;
        return true;
      });
    }
    timer = &machine.timer;
    machine.sound.soundBlaster.ConnectInput(*this);
  }
  return "";
}

void SoundFiles::Append(uint8_t byte) { logFailed |= std::fputc(byte, log.get()) == EOF; }

uint8_t SoundFiles::Read(uint64_t periods) {
  if (resampler) return resampler->Read(periods, timer->Channel0Divisor());
  // Any other file: each read takes the next byte.
  return inputNext < rawInput.size() ? uint8_t(rawInput[inputNext++]) : uint8_t(128);
}

std::string SoundFiles::Finish(Machine& machine) {
  machine.sound.RenderTail(machine.timer.Now());
  std::string error;
  if (!wav.Close()) error = "cannot write audio file " + wavName;
  if (log && (std::fclose(log.release()) != 0 || logFailed))
    error += (error.empty() ? "" : "; ") + std::string("cannot write device log ") + logName;
  return error;
}

}  // namespace wv
