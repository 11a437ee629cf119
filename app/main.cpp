// wv: starts the chosen front end on a fresh machine and runs the editor.
#include <cstdio>
#include <vector>

#include "app/front_end_options.h"
#include "frontends/headless/headless_front_end.h"
#include "frontends/headless/headless_sound.h"
#include "frontends/png_writer.h"
#include "frontends/sdl/sdl_front_end.h"
#include "shell/editor.h"
#include "shell/startup.h"

namespace {

// The --events script, or false (after saying why) when it cannot be used.
bool LoadScript(const wv::FrontEndOptions& options, std::vector<wv::ScriptEvent>& events) {
  if (options.events.empty()) return true;
  wv::ParsedScript script = wv::ParseEventsFile(options.events);
  if (!script.error.empty()) {
    std::fprintf(stderr, "wv: %s\n", script.error.c_str());
    return false;
  }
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

int RunHeadless(const wv::FrontEndOptions& options, int argc, const char* const* argv) {
  wv::HeadlessFrontEnd frontEnd;
  std::vector<wv::ScriptEvent> events;
  if (!LoadScript(options, events)) return 2;
  frontEnd.SetEvents(std::move(events));
  wv::Machine machine(frontEnd, options.machine);
  frontEnd.Attach(machine);
  frontEnd.onScriptEnd = [&machine] { machine.ShutDownAndExit(0); };
  ScreenshotAtShutdown(machine, options);
  wv::HeadlessSound sound;
  if (const std::string error = sound.Open(machine, options.audioOut, options.deviceLog, options.audioIn);
      !error.empty()) {
    std::fprintf(stderr, "wv: %s\n", error.c_str());
    return 2;
  }
  machine.atShutdown = [screenshot = machine.atShutdown, &machine, &sound] {
    if (screenshot) screenshot();
    sound.Finish(machine);
  };
  wv::Editor editor(machine);
  return wv::RunEditor(editor, argc, argv);
}

int RunWindow(const wv::FrontEndOptions& options, int argc, const char* const* argv) {
  wv::SdlFrontEndSettings settings;
  if (!LoadScript(options, settings.script)) return 2;
  settings.squarePixels = options.squarePixels;
  settings.keyLog = options.keyLog;
  wv::SdlFrontEnd frontEnd(std::move(settings));
  wv::Machine machine(frontEnd, options.machine);
  frontEnd.Attach(machine);
  ScreenshotAtShutdown(machine, options);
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
