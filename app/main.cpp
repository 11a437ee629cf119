// wv: starts the chosen front end on a fresh machine and runs the editor.
#include <cstdio>
#include <vector>

#include "app/front_end_options.h"
#include "frontends/headless/headless_front_end.h"
#include "frontends/png_writer.h"
#include "shell/editor.h"
#include "shell/startup.h"

namespace {

int RunHeadless(const wv::FrontEndOptions& options, int argc, const char* const* argv) {
  wv::HeadlessFrontEnd frontEnd;
  if (!options.events.empty()) {
    wv::ParsedScript script = wv::ParseEventsFile(options.events);
    if (!script.error.empty()) {
      std::fprintf(stderr, "wv: %s\n", script.error.c_str());
      return 2;
    }
    frontEnd.SetEvents(std::move(script.events));
  }
  wv::Machine machine(frontEnd, options.machine);
  frontEnd.Attach(machine);
  frontEnd.onScriptEnd = [&machine] { machine.ShutDownAndExit(0); };
  if (!options.screenshot.empty())
    machine.atShutdown = [&machine, &options] {
      if (!wv::WriteScreenPng(machine.video, options.screenshot))
        std::fprintf(stderr, "wv: cannot write screenshot %s\n", options.screenshot.c_str());
    };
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
  if (!options.headless) {
    std::fprintf(stderr, "wv: the window front end is not built yet; run with --headless\n");
    return 1;
  }
  return RunHeadless(options, editorArgc, editorArgv.data());
}
