// What wv and the window program share: the start (options, with the WV
// variable's defaults, --help and --version), a headless run, and the parts
// of a run both front ends need. The window program runs the window itself;
// wv hands every window run to it, so that a headless run never loads the
// window's libraries.
#pragma once
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/front_end_options.h"
#include "frontends/script/events_file.h"
#include "machine/machine.h"

namespace wv {

struct Editor;

constexpr int kBadStartStatus = 2;  // an option, a script or an input file that cannot be used
// No window, a sound device named that is not there, no sound to list, or
// an expanded-memory pool the machine cannot give.
constexpr int kNoDeviceStatus = 1;
// A scripted run that showed an error message or could not write one of
// its files (at the start too): a batch job must not take it for a success.
constexpr int kRunWentWrongStatus = 3;

// A run with a window (and --list-audio-devices): its exit status.
using WindowRun = std::function<int(const FrontEndOptions& options)>;

// The whole program: main's arguments, and what runs a window.
int RunProgram(int argc, char** argv, const WindowRun& window);

// True when there was no error; else says what it was.
bool NoError(const std::string& error);

// The --events script, read as it is played, or false (after saying why)
// when it cannot be read.
bool OpenScript(const FrontEndOptions& options, std::unique_ptr<EventsReader>& script);

// False (after saying why) when the machine could not give the --ems-kb pool.
bool PoolReserved(const Machine& machine, const FrontEndOptions& options);

// The undo history's bound, from --undo-mb.
void BoundUndo(Editor& ed, const FrontEndOptions& options);

// Where the editor's prints go: nowhere with --quiet, else standard output.
using OwnedFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
OwnedFile EditorOutput(const FrontEndOptions& options);

}  // namespace wv
