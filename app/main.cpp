// wv: starts the chosen front end on a fresh machine and runs the editor.
#include <cstdio>
#include <vector>

#include "app/front_end_options.h"
#include "frontends/headless/headless_front_end.h"
#include "frontends/png_writer.h"
#include "frontends/sdl/sdl_front_end.h"
#include "frontends/sound_files.h"
#include "shell/editor.h"
#include "shell/startup.h"

namespace {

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

void ScreenshotAtShutdown(wv::Machine& machine, const wv::FrontEndOptions& options) {
  if (options.screenshot.empty()) return;
  machine.atShutdown = [&machine, &options] {
    if (!wv::WriteScreenPng(machine.video, options.screenshot))
      std::fprintf(stderr, "wv: cannot write screenshot %s\n", options.screenshot.c_str());
  };
}

void FinishSoundFilesAtShutdown(wv::SoundFiles& sound, wv::Machine& machine) {
  machine.atShutdown = [screenshot = machine.atShutdown, &machine, &sound] {
    if (screenshot) screenshot();
    sound.Finish(machine);
  };
}

int RunHeadless(const wv::FrontEndOptions& options, int argc, const char* const* argv) {
  wv::HeadlessFrontEnd frontEnd;
  std::vector<wv::ScriptEvent> events;
  if (!LoadScript(options, events)) return 2;
  frontEnd.SetEvents(std::move(events));
  wv::Machine machine(frontEnd, options.machine);
  frontEnd.Attach(machine);
  frontEnd.onScriptEnd = [&machine] { machine.ShutDownAndExit(0); };
  ScreenshotAtShutdown(machine, options);
  wv::SoundFiles sound;
  if (!NoError(sound.Open(machine, options.deviceLog, options.audioIn)) ||
      !NoError(sound.OpenAudioOut(options.audioOut, wv::kAudioOutRate)))
    return 2;
  if (const auto sink = sound.AudioOutSink())
    machine.sound.renderer.Open(wv::kAudioOutRate, sink, machine.timer.Now());
  FinishSoundFilesAtShutdown(sound, machine);
  wv::Editor editor(machine);
  return wv::RunEditor(editor, argc, argv);
}

int RunWindow(const wv::FrontEndOptions& options, int argc, const char* const* argv) {
  wv::SdlFrontEndSettings settings;
  if (!LoadScript(options, settings.script)) return 2;
  settings.squarePixels = options.squarePixels;
  settings.keyLog = options.keyLog;
  // What the card plays goes into the WAV file too; an input file takes the
  // microphone's place (the card's sound opens with the window, after these).
  wv::SoundFiles sound;
  if (!NoError(sound.OpenAudioOut(options.audioOut, wv::SdlAudio::kCardRate))) return 2;
  settings.recordSound = sound.AudioOutSink();
  wv::SdlFrontEnd frontEnd(std::move(settings));
  wv::Machine machine(frontEnd, options.machine);
  frontEnd.Attach(machine);
  ScreenshotAtShutdown(machine, options);
  if (!NoError(sound.Open(machine, options.deviceLog, options.audioIn))) return 2;
  FinishSoundFilesAtShutdown(sound, machine);
  wv::Editor editor(machine);
  return wv::RunEditor(editor, argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  const wv::FrontEndOptions options = wv::ParseFrontEndOptions(argc, argv);
  if (!options.error.empty()) {
    std::fprintf(stderr, "wv: %s\n", options.error.c_str());
    return 2;
  }
  std::vector<const char*> editorArgv;
  for (const std::string& a : options.editorArguments) editorArgv.push_back(a.c_str());
  editorArgv.push_back(nullptr);
  const int editorArgc = int(editorArgv.size()) - 1;
  if (options.headless) return RunHeadless(options, editorArgc, editorArgv.data());
  return RunWindow(options, editorArgc, editorArgv.data());
}
