// wv: starts the chosen front end on a fresh machine and runs the editor.
// Every ending comes back here: the files are finished and the devices
// closed in plain sequence.
#include <cstdio>
#include <vector>

#include "app/front_end_options.h"
#include "frontends/headless/headless_front_end.h"
#include "frontends/program.h"
#include "frontends/sdl/audio_devices.h"
#include "frontends/sdl/sdl_front_end.h"
#include "frontends/sound_files.h"

namespace {

constexpr int kBadStartStatus = 2;  // an option, a script or a file that cannot be used
constexpr int kNoDeviceStatus = 1;  // a sound device named that is not there, or no sound to list

// True when there was no error; else says what it was.
bool NoError(const std::string& error) {
  if (!error.empty()) std::fprintf(stderr, "wv: %s\n", error.c_str());
  return error.empty();
}

// The --events script, or false (after saying why) when it cannot be used.
bool LoadScript(const wv::FrontEndOptions& options, std::vector<wv::ScriptEvent>& events) {
  if (options.events.empty()) return true;
  wv::ParsedScript script = wv::ParseEventsFile(options.events);
  if (!NoError(script.error)) return false;
  events = std::move(script.events);
  return true;
}

int RunHeadless(const wv::FrontEndOptions& options) {
  std::vector<wv::ScriptEvent> events;
  if (!LoadScript(options, events)) return kBadStartStatus;
  // Outlives the program: the machine's sound devices write into it.
  wv::SoundFiles sound;
  wv::Program<wv::HeadlessFrontEnd> program(options.editorArguments, options.machine);
  program.ed.undo.limitBytes = int64_t(options.undoMegabytes) * wv::kBytesPerMegabyte;
  wv::Machine& machine = program.machine;
  program.frontEnd.SetEvents(std::move(events));
  if (!NoError(sound.Open(machine, options.deviceLog, options.audioIn)) ||
      !NoError(sound.OpenAudioOut(options.audioOut, wv::kAudioOutRate)))
    return kBadStartStatus;
  if (const auto sink = sound.AudioOutSink())
    machine.sound.renderer.Open(wv::kAudioOutRate, sink, machine.timer.Now());
  const int status = program.Run(options.screenshot);
  sound.Finish(machine);
  return status;
}

int RunWindow(const wv::FrontEndOptions& options) {
  wv::SdlFrontEndSettings settings;
  if (!LoadScript(options, settings.script)) return kBadStartStatus;
  settings.squarePixels = options.squarePixels;
  settings.keyLog = options.keyLog;
  settings.audioDevices = {options.audioDevice, options.captureDevice};
  if (!NoError(wv::CheckAudioDevices(settings.audioDevices))) return kNoDeviceStatus;
  // What the card plays goes into the WAV file too; an input file takes the
  // microphone's place (the card's sound opens with the window, after these).
  // Outlives the program: the card's sound writes into it until closed.
  wv::SoundFiles sound;
  if (!NoError(sound.OpenAudioOut(options.audioOut, wv::SdlAudio::kWantedRate))) return kBadStartStatus;
  settings.recordSound = sound.AudioOutSink();
  settings.recordRate = [&sound](uint32_t rate) { sound.SetAudioOutRate(rate); };
  wv::Program<wv::SdlFrontEnd> program(options.editorArguments, options.machine, nullptr,
                                       std::move(settings));
  program.ed.undo.limitBytes = int64_t(options.undoMegabytes) * wv::kBytesPerMegabyte;
  if (!NoError(sound.Open(program.machine, options.deviceLog, options.audioIn))) return kBadStartStatus;
  const int status = program.Run(options.screenshot);
  program.frontEnd.StopSound();
  sound.Finish(program.machine);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const wv::FrontEndOptions options = wv::ParseFrontEndOptions(argc, argv);
  if (!NoError(options.error)) return kBadStartStatus;
  if (options.listAudioDevices) {
    const std::string devices = wv::AudioDeviceList();
    std::fputs(devices.c_str(), stdout);
    return devices.empty() ? kNoDeviceStatus : 0;
  }
  return options.headless ? RunHeadless(options) : RunWindow(options);
}
