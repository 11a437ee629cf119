// A fresh editor on the headless machine, started as the program starts.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontends/headless/headless_front_end.h"
#include "frontends/program.h"
#include "machine/bios_keys.h"
#include "testing/console.h"
#include "testing/test_machine.h"
#include "tests/collected_run.h"
#include "tests/sound_doubles.h"

namespace wv::testing {

// Thrown when a test's script runs out while the editor waits for input.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the editor waited for input after the script ended") {}
};

class HeadlessEditor : public CapturedConsole, public Program<HeadlessFrontEnd> {
 public:
  explicit HeadlessEditor(std::vector<std::string> arguments = {}, MachineSettings settings = StrictMachine())
      : Program(std::move(arguments), settings, console), settings(settings) {
    frontEnd.onScriptEnd = [] { throw ScriptEnded(); };
  }
  ~HeadlessEditor();

  // Start-up up to the main loop; the status it would exit with, if any.
  std::optional<int> Start() {
    Collect("");
    return StartUp();
  }

  // Queues events for the editor's next waits (see the events file format).
  void Script(const std::string& eventsText) {
    Collect(eventsText);
    ParsedScript parsed = ParseEventsText(eventsText);
    if (!parsed.error.empty()) throw std::invalid_argument(parsed.error);
    frontEnd.SetEvents(std::move(parsed.events));
  }
  // Runs main loop passes until the script is used up.
  void RunScript(const std::string& eventsText) {
    Script(eventsText);
    try {
      while (!ed.QuitRequested) MainLoopPassForTest();
    } catch (const ScriptEnded&) {
    }
  }
  void MainLoopPassForTest();

  // What the editor printed on standard output so far.
  std::string Console() const {
    std::fflush(console);
    std::string text;
    std::rewind(console);
    for (int c; (c = std::fgetc(console)) != EOF;) text += char(c);
    return text;
  }

  // Every byte a sound handler hands a device goes to `append`.
  void LogDevices(std::function<void(uint8_t)> append) {
    deviceLog.call = std::move(append);
    machine.sound.LogTo(deviceLog);
  }
  // The Sound Blaster hears what `read` gives for the moment of each read.
  void HearInput(std::function<uint8_t(uint64_t)> read) {
    input.call = std::move(read);
    machine.sound.soundBlaster.ConnectInput(input);
  }

  uint8_t Pixel(int x, int y) const { return machine.video.PixelColour(x, y); }
  // The text of a row of cells, read back from the planes by matching glyphs
  // in the given colour ('?' where no glyph matches).
  std::string TextAt(int column, int row, int length, uint16_t colour) const {
    return TextAtLine(column, 8 * row, length, colour);
  }
  // The same for cells whose top is pixel line `line`.
  std::string TextAtLine(int column, int line, int length, uint16_t colour) const;

 private:
  LogCalls deviceLog;
  InputCalls input;
  // Keeps the run for a differential one (tests/collected_run.h): the files
  // as they stand before each script, which is added to the run's.
  void Collect(const std::string& eventsText);

  MachineSettings settings;
  CollectedRun collected;
  std::string scripts;  // every script given, one after the other
};

}  // namespace wv::testing
