// The whole program as it runs: a front end, the machine it drives and the
// editor on that machine, made and connected in the one order that works.
// The app, the tests, the fuzz targets and the benchmarks all start here.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontends/script/script_snapshot.h"
#include "machine/machine.h"
#include "shell/editor.h"
#include "shell/startup.h"

namespace wv {

template <class FrontEndType>
class Program {
 public:
  // arguments: the editor's command line without argv[0]; standardOutput:
  // where the editor's DOS prints go (the process's own when null).
  template <class... FrontEndArguments>
  explicit Program(std::vector<std::string> arguments, const MachineSettings& settings = {},
                   std::FILE* standardOutput = nullptr, FrontEndArguments&&... frontEndArguments)
      : frontEnd(std::forward<FrontEndArguments>(frontEndArguments)...),
        machine(frontEnd, settings),
        ed(machine) {
    frontEnd.Attach(machine);
    if (standardOutput) machine.dos.standardOutput = standardOutput;
    args.push_back("wv");
    for (std::string& a : arguments) args.push_back(std::move(a));
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Start-up up to the main loop; the status it would exit with, if any.
  std::optional<int> StartUp() {
    return WithArgv([this](int argc, const char* const* argv) { return wv::StartUp(ed, argc, argv); });
  }

  // The whole run, shutdown included. The screenshot, when named, is taken
  // of the last picture, before shutdown leaves it.
  struct End {
    int status = 0;
    bool screenshotFailed = false;  // named, and not written
  };
  End Run(const std::string& finalScreenshot = "") {
    const RunEnd run =
        WithArgv([this](int argc, const char* const* argv) { return RunUntilShutDown(ed, argc, argv); });
    End end{run.status};
    if (!run.shutDownDue) return end;
    end.screenshotFailed = !finalScreenshot.empty() && !SaveScreenshot(machine, finalScreenshot);
    ShutDown(ed);
    return end;
  }

  FrontEndType frontEnd;
  Machine machine;
  Editor ed;
  std::vector<std::string> args;  // the editor's command line, argv[0] first

 private:
  template <class Step>
  auto WithArgv(Step step) {
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return step(int(argv.size()) - 1, argv.data());
  }
};

}  // namespace wv
