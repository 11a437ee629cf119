/*
 * Ties files to the machine's sound: rendered samples go through a sink to a WAV writer, device
 * bytes go to a log, and the Sound Blaster's input is pulled from a file by Read. The Open
 * functions return an error text or an empty string, and an empty file name leaves that part
 * unconnected. Write failures during the run are only remembered; Finish reports them.
 */
#include "frontends/sound_files.h"

#include <filesystem>

#include "machine/machine.h"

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
  // The sink holds this object's address, so the object must stay alive and in place while the
  // renderer uses it.
  return [this](const int16_t* samples, size_t count) { wav.Write(samples, count); };
}

std::string SoundFiles::OpenDeviceLog(Machine& machine, const std::string& deviceLog) {
  if (deviceLog.empty()) return "";
  log.reset(std::fopen(deviceLog.c_str(), "wbe"));  // "e": the DOS shell does not inherit it
  if (!log) return "cannot write device log " + deviceLog;
  logName = deviceLog;
  machine.sound.LogTo(*this);
  return "";
}

std::string SoundFiles::OpenAudioIn(Machine& machine, const std::string& audioIn) {
  if (!audioIn.empty()) {
    std::error_code ignored;
    if (std::filesystem::is_directory(audioIn, ignored))
      return "cannot read audio file " + audioIn + ": a directory";
    input.reset(std::fopen(audioIn.c_str(), "rbe"));  // "e": the DOS shell does not inherit it
    if (!input) return "cannot read audio file " + audioIn;
    // A failed Open has still consumed bytes of the file; Read takes them from Head() first.
    if (wavInput.Open(input.get())) {
      // Silence after the file's end.
      resampler = std::make_unique<InputResampler>(wavInput.Rate(), [this](float& s) {
        if (!wavInput.Next(s)) s = 0.0f;
        return true;
      });
    }
    // Set before the card is connected, since Read uses it when there is a resampler.
    timer = &machine.timer;
    machine.sound.soundBlaster.ConnectInput(*this);
  }
  return "";
}

void SoundFiles::Append(uint8_t byte) { logFailed |= std::fputc(byte, log.get()) == EOF; }

uint8_t SoundFiles::Read(uint64_t periods) {
  if (resampler) return resampler->Read(periods, timer->Channel0Divisor());
  // Any other file: each read takes the next byte, from its first on.
  const std::string& head = wavInput.Head();
  // A long file without "RIFF" leaves 12 bytes in the head: reads 1 to 12 come from there, the
  // 13th from the file.
  if (headNext < head.size()) return uint8_t(head[headNext++]);
  const int byte = std::getc(input.get());
  // 128 is the midpoint of unsigned 8-bit sound, so the input is silent after the end.
  return byte == EOF ? uint8_t(128) : uint8_t(byte);
}

std::string SoundFiles::Finish(Machine& machine) {
  // Has to come before the WAV file is closed, as the tail is still written into it.
  machine.sound.RenderTail(machine.timer.Now());
  std::string error;
  if (!wav.Close()) error = "cannot write audio file " + wavName;
  // fclose comes first in the test so that the log is closed even if an earlier write failed;
  // release() keeps the deleter from closing it again.
  if (log && (std::fclose(log.release()) != 0 || logFailed))
    error += (error.empty() ? "" : "; ") + std::string("cannot write device log ") + logName;
  return error;
}

}  // namespace wv
