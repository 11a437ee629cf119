// Every ending comes back here: the files are finished and the devices
// closed in plain sequence.
#include "app/program_run.h"

#include <csignal>
#include <cstdlib>

#include "frontends/headless/headless_front_end.h"
#include "frontends/program.h"
#include "frontends/sound_files.h"
#include "host/end_signals.h"

namespace wv {

namespace {

constexpr const char* kDefaultSwitchesVariable = "WV";

int RunHeadless(const FrontEndOptions& options) {
  std::unique_ptr<EventsReader> script;
  if (!OpenScript(options, script)) return kBadStartStatus;
  // Outlives the program: the machine's sound devices write into it.
  SoundFiles sound;
  const OwnedFile output = EditorOutput(options);
  Program<HeadlessFrontEnd> program(options.editorArguments, options.machine, output.get());
  if (!PoolReserved(program.machine, options)) return kNoDeviceStatus;
  BoundUndo(program.ed, options);
  Machine& machine = program.machine;
  program.frontEnd.SetEvents(std::move(script));
  if (!NoError(sound.OpenAudioIn(machine, options.audioIn))) return kBadStartStatus;
  if (!NoError(sound.OpenDeviceLog(machine, options.deviceLog)) ||
      !NoError(sound.OpenAudioOut(options.audioOut, kAudioOutRate)))
    return kRunWentWrongStatus;
  if (const auto sink = sound.AudioOutSink())
    machine.sound.renderer.Open(kAudioOutRate, sink, machine.timer.Now());
  const auto end = program.Run(options.screenshot);
  const bool soundWritten = NoError(sound.Finish(machine));
  const bool wentWrong = machine.dos.ErrorsReported() > 0 || program.frontEnd.FailedSnapshots() > 0 ||
                         end.screenshotFailed || !soundWritten;
  return end.status == 0 && wentWrong ? kRunWentWrongStatus : end.status;
}

}  // namespace

int RunProgram(int argc, char** argv, const WindowRun& window) {
  // A reader that goes away (wv ... | head) costs the program its standard
  // output, not its run; a file past the size limit (ulimit -f) fails its
  // write, which the save reports, instead of ending the program.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  const FrontEndOptions options =
      ParseFrontEndOptions(ArgumentsWithDefaults(std::getenv(kDefaultSwitchesVariable), argc, argv));
  if (!NoError(options.error)) return kBadStartStatus;
  if (options.help || options.version) {
    std::fputs(options.help ? HelpText().c_str() : kVersionText, stdout);
    return 0;
  }
  // Listing the sound devices asks SDL, so it is the window program's too.
  if (!options.headless || options.listAudioDevices) return window(options);
  CatchEndSignals();
  return RunHeadless(options);
}

bool NoError(const std::string& error) {
  if (!error.empty()) std::fprintf(stderr, "wv: %s\n", error.c_str());
  return error.empty();
}

bool OpenScript(const FrontEndOptions& options, std::unique_ptr<EventsReader>& script) {
  if (options.events.empty()) return true;
  std::string error;
  script = OpenEventsFile(options.events, error);
  return NoError(error);
}

bool PoolReserved(const Machine& machine, const FrontEndOptions& options) {
  if (machine.expandedMemory.Reserved()) return true;
  std::fprintf(stderr, "wv: no room for an expanded-memory pool of %u KB (--ems-kb)\n",
               unsigned(options.machine.emsKilobytes));
  return false;
}

void BoundUndo(Editor& ed, const FrontEndOptions& options) {
  ed.undo.limitBytes = int64_t(options.undoMegabytes) * kBytesPerMegabyte;
}

OwnedFile EditorOutput(const FrontEndOptions& options) {
  return OwnedFile(options.quiet ? std::fopen("/dev/null", "w") : nullptr,
                   [](std::FILE* f) { return std::fclose(f); });
}

}  // namespace wv
