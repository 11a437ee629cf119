// The window program: the window front end. wv starts it, with its own
// command line, for every run that is not --headless.
#include "app/program_run.h"
#include "frontends/program.h"
#include "frontends/sdl/audio_devices.h"
#include "frontends/sdl/sdl_front_end.h"
#include "frontends/sound_files.h"
#include "host/end_signals.h"

namespace {

int RunWindow(const wv::FrontEndOptions& options) {
  if (options.listAudioDevices) {
    const std::string devices = wv::AudioDeviceList();
    std::fputs(devices.c_str(), stdout);
    return devices.empty() ? wv::kNoDeviceStatus : 0;
  }
  // Before SDL starts: it leaves a signal alone that has a handler already.
  wv::CatchEndSignals();
  wv::SdlFrontEndSettings settings;
  if (!wv::OpenScript(options, settings.script)) return wv::kBadStartStatus;
  settings.squarePixels = options.squarePixels;
  settings.scale = int(options.windowScale);
  settings.keyLog = options.keyLog;
  settings.audioDevices = {options.audioDevice, options.captureDevice};
  if (!wv::NoError(wv::CheckAudioDevices(settings.audioDevices))) return wv::kNoDeviceStatus;
  // What the card plays goes into the WAV file too; an input file takes the
  // microphone's place (the card's sound opens with the window, after these).
  // Outlives the program: the card's sound writes into it until closed.
  wv::SoundFiles sound;
  if (!wv::NoError(sound.OpenAudioOut(options.audioOut, wv::SdlAudio::kWantedRate)))
    return wv::kRunWentWrongStatus;
  settings.recordSound = sound.AudioOutSink();
  settings.recordRate = [&sound](uint32_t rate) { sound.SetAudioOutRate(rate); };
  const wv::OwnedFile output = wv::EditorOutput(options);
  wv::Program<wv::SdlFrontEnd> program(options.editorArguments, options.machine, output.get(),
                                       std::move(settings));
  if (!wv::PoolReserved(program.machine, options)) return wv::kNoDeviceStatus;
  wv::BoundUndo(program.ed, options);
  if (!wv::NoError(sound.OpenAudioIn(program.machine, options.audioIn))) return wv::kBadStartStatus;
  if (!wv::NoError(sound.OpenDeviceLog(program.machine, options.deviceLog))) return wv::kRunWentWrongStatus;
  const int status = program.Run(options.screenshot).status;
  program.frontEnd.StopSound();
  wv::NoError(sound.Finish(program.machine));
  return status;
}

}  // namespace

int main(int argc, char** argv) { return wv::RunProgram(argc, argv, RunWindow); }
