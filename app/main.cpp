// wv: starts the chosen front end on a fresh machine and runs the editor.
// Every ending comes back here: the files are finished and the devices
// closed in plain sequence.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/front_end_options.h"
#include "frontends/headless/headless_front_end.h"
#include "frontends/program.h"
#include "frontends/sdl/audio_devices.h"
#include "frontends/sdl/sdl_front_end.h"
#include "frontends/sound_files.h"
#include "host/end_signals.h"

namespace {

constexpr int kBadStartStatus = 2;  // an option, a script or an input file that cannot be used
// A sound device named that is not there, no sound to list, or an
// expanded-memory pool the machine cannot give.
constexpr int kNoDeviceStatus = 1;
// A scripted run that showed an error message or could not write one of
// its files (at the start too): a batch job must not take it for a success.
constexpr int kRunWentWrongStatus = 3;
constexpr const char* kDefaultSwitchesVariable = "WV";

// True when there was no error; else says what it was.
bool NoError(const std::string& error) {
  if (!error.empty()) std::fprintf(stderr, "wv: %s\n", error.c_str());
  return error.empty();
}

// The --events script, read as it is played, or false (after saying why)
// when it cannot be read.
bool OpenScript(const wv::FrontEndOptions& options, std::unique_ptr<wv::EventsReader>& script) {
  if (options.events.empty()) return true;
  std::string error;
  script = wv::OpenEventsFile(options.events, error);
  return NoError(error);
}

// False (after saying why) when the machine could not give the --ems-kb pool.
bool PoolReserved(const wv::Machine& machine, const wv::FrontEndOptions& options) {
  if (machine.expandedMemory.Reserved()) return true;
  std::fprintf(stderr, "wv: no room for an expanded-memory pool of %u KB (--ems-kb)\n",
               unsigned(options.machine.emsKilobytes));
  return false;
}

// Where the editor's prints go: nowhere with --quiet, else standard output.
using OwnedFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
OwnedFile EditorOutput(const wv::FrontEndOptions& options) {
  return OwnedFile(options.quiet ? std::fopen("/dev/null", "w") : nullptr,
                   [](std::FILE* f) { return std::fclose(f); });
}

int RunHeadless(const wv::FrontEndOptions& options) {
  std::unique_ptr<wv::EventsReader> script;
  if (!OpenScript(options, script)) return kBadStartStatus;
  // Outlives the program: the machine's sound devices write into it.
  wv::SoundFiles sound;
  const OwnedFile output = EditorOutput(options);
  wv::Program<wv::HeadlessFrontEnd> program(options.editorArguments, options.machine, output.get());
  if (!PoolReserved(program.machine, options)) return kNoDeviceStatus;
  program.ed.undo.limitBytes = int64_t(options.undoMegabytes) * wv::kBytesPerMegabyte;
  wv::Machine& machine = program.machine;
  program.frontEnd.SetEvents(std::move(script));
  if (!NoError(sound.OpenAudioIn(machine, options.audioIn))) return kBadStartStatus;
  if (!NoError(sound.OpenDeviceLog(machine, options.deviceLog)) ||
      !NoError(sound.OpenAudioOut(options.audioOut, wv::kAudioOutRate)))
    return kRunWentWrongStatus;
  if (const auto sink = sound.AudioOutSink())
    machine.sound.renderer.Open(wv::kAudioOutRate, sink, machine.timer.Now());
  const auto end = program.Run(options.screenshot);
  const bool soundWritten = NoError(sound.Finish(machine));
  const bool wentWrong = machine.dos.ErrorsReported() > 0 || program.frontEnd.FailedSnapshots() > 0 ||
                         end.screenshotFailed || !soundWritten;
  return end.status == 0 && wentWrong ? kRunWentWrongStatus : end.status;
}

int RunWindow(const wv::FrontEndOptions& options) {
  wv::SdlFrontEndSettings settings;
  if (!OpenScript(options, settings.script)) return kBadStartStatus;
  settings.squarePixels = options.squarePixels;
  settings.scale = int(options.windowScale);
  settings.keyLog = options.keyLog;
  settings.audioDevices = {options.audioDevice, options.captureDevice};
  if (!NoError(wv::CheckAudioDevices(settings.audioDevices))) return kNoDeviceStatus;
  // What the card plays goes into the WAV file too; an input file takes the
  // microphone's place (the card's sound opens with the window, after these).
  // Outlives the program: the card's sound writes into it until closed.
  wv::SoundFiles sound;
  if (!NoError(sound.OpenAudioOut(options.audioOut, wv::SdlAudio::kWantedRate))) return kRunWentWrongStatus;
  settings.recordSound = sound.AudioOutSink();
  settings.recordRate = [&sound](uint32_t rate) { sound.SetAudioOutRate(rate); };
  const OwnedFile output = EditorOutput(options);
  wv::Program<wv::SdlFrontEnd> program(options.editorArguments, options.machine, output.get(),
                                       std::move(settings));
  if (!PoolReserved(program.machine, options)) return kNoDeviceStatus;
  program.ed.undo.limitBytes = int64_t(options.undoMegabytes) * wv::kBytesPerMegabyte;
  if (!NoError(sound.OpenAudioIn(program.machine, options.audioIn))) return kBadStartStatus;
  if (!NoError(sound.OpenDeviceLog(program.machine, options.deviceLog))) return kRunWentWrongStatus;
  const int status = program.Run(options.screenshot).status;
  program.frontEnd.StopSound();
  NoError(sound.Finish(program.machine));
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away (wv ... | head) costs the program its standard
  // output, not its run; a file past the size limit (ulimit -f) fails its
  // write, which the save reports, instead of ending the program.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  const wv::FrontEndOptions options =
      wv::ParseFrontEndOptions(wv::ArgumentsWithDefaults(std::getenv(kDefaultSwitchesVariable), argc, argv));
  if (!NoError(options.error)) return kBadStartStatus;
  if (options.help || options.version) {
    std::fputs(options.help ? wv::HelpText().c_str() : wv::kVersionText, stdout);
    return 0;
  }
  if (options.listAudioDevices) {
    const std::string devices = wv::AudioDeviceList();
    std::fputs(devices.c_str(), stdout);
    return devices.empty() ? kNoDeviceStatus : 0;
  }
  // Before SDL starts: it leaves a signal alone that has a handler already.
  wv::CatchEndSignals();
  return options.headless ? RunHeadless(options) : RunWindow(options);
}
