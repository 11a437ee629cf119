/*
 * Drives DispatchCommand on headless editors that hold a known sample, and checks that a code does
 * what its command does. A table pairs a code with a direct check of the state it leaves or with
 * the operation it should reach. In the second case separate editors run the dispatched code, the
 * operation itself and nothing at all, and the first outcome must equal the second and differ from
 * the third. Since a run has an editor of its own, prepared alike, no command sees what another
 * left. The other tests cover codes without a command, the speed and position prompts, and the DOS
 * shell, for which SHELL is set for the length of the test.
 */
#include "shell/dispatcher.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/sample_store.h"
#include "effects/effects.h"
#include "effects/loop_effects.h"
#include "files/file_commands.h"
#include "files/resample_command.h"
#include "files/tuning_commands.h"
#include "frontends/sound_files.h"
#include "machine/video_adapter.h"
#include "shell/editing.h"
#include "shell/help.h"
#include "shell/state_json.h"
#include "sound/play_commands.h"
#include "sound/sound_blaster.h"
#include "testing/scratch_directory.h"
#include "tests/editor_fixture.h"
#include "ui/screen.h"
#include "ui/status_panel.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

using testing::HeadlessEditor;

// A started editor on a 10,000-byte sample, viewed whole (zoom 16, View End
// 9984), with the area 2000 ... 3000 and Pos 2500.
void Prepare(HeadlessEditor& wv) {
  // ASSERT needs a function that returns void, and a failure leaves just this function: the test
  // that called Prepare goes on.
  ASSERT_FALSE(wv.Start());
  Editor& ed = wv.ed;
  // 7 is odd, so the bytes pass through all 256 values before they repeat: byte 36 is 252, byte 37
  // is 259 - 256 = 3. Neighbouring bytes differ, so an edit that moves data shows.
  for (int32_t i = 0; i < 10000; ++i) WriteByte(ed.sample, i, uint8_t(i * 7));
  // The sample is put in place by hand, so the fields that describe it must be set too: EditLen
  // and EditFree add up to StoreCapacity.
  ed.sample.EditLen = 10000;
  ed.sample.EditFree = ed.sample.StoreCapacity - 10000;
  ed.view.ViewBegin = 0, ed.view.ViewEnd = 10000;
  // AreaEnd is one past the area's last byte, so this area has 1000 bytes; the row that marks the
  // end at Pos 2500 therefore expects 2501.
  ed.sample.AreaBegin = 2000, ed.sample.AreaEnd = 3000;
  ed.view.Pos = 2500;
  // Draws the whole screen after the values are set. Commands start from this picture, and the
  // outcomes compare it plane by plane.
  RefreshScreen(ed.ui, kRefreshAll);
}

// One row of the table. A row needs a check or an owner, and the check is taken first where both
// are given.
struct Command {
  CommandCode code;
  const char* what;
  // Runs after Prepare and before the command, often to queue the keys a prompt will read. The run
  // that does nothing has it too, so its own changes never count as the command's.
  std::function<void(HeadlessEditor&)> setup;  // may be empty
  // What the command leaves behind, checked directly; or empty, and then
  std::function<void(Editor&)> check;
  // the operation the code must reach: the dispatched code leaves what this
  // leaves, and not what doing nothing leaves.
  std::function<void(Editor&)> owner = {};
  // The arguments the editor is started with; the copy, paste and mix rows give /C1.
  std::vector<std::string> switches = {};
};

// Leaves a view 900 bytes wide without drawing it. Unzoom then has to begin at 2700, 300 bytes
// earlier, which is a third of that width.
void NarrowView(HeadlessEditor& wv) { wv.ed.view.ViewBegin = 3000, wv.ed.view.ViewEnd = 3900; }
// Copies the area Prepare marked, 1000 bytes from 2000, so that paste and mix have something to
// work with.
void FillClipboard(HeadlessEditor& wv) { CopyArea(wv.ed); }
// Bytes the area's effect changes: the volume within a fifth of the range,
// and pulses between zeros as a card oversampling silence leaves them.
void QuietArea(HeadlessEditor& wv) {
  // The values run from 100 to 149, which leaves room to raise the volume; Prepare's own bytes
  // already span 0 to 255.
  for (int32_t i = 2000; i < 3000; ++i) WriteByte(wv.ed.sample, i, uint8_t(100 + i % 50));
}
// The pattern is indexed by the position in the sample, not in the area: 2000 % 6 is 2, so the
// area begins with 5, 250, 240 and then three zeros.
void OversampledArea(HeadlessEditor& wv) {
  const uint8_t pattern[] = {0, 0, 5, 250, 240, 0};
  for (int32_t i = 2000; i < 3000; ++i) WriteByte(wv.ed.sample, i, pattern[i % 6]);
}
// A pixel of the band that only a waveform redraw puts right.
void SpoilWaveform(HeadlessEditor& wv) { wv.machine.video.SetPixelColour(320, 40, kRed); }

// Makes an owner that calls ApplyEffect past the dispatcher, so a match shows that the code
// arrived there unchanged. The code is captured by value because the function outlives this call
// in the static table.
std::function<void(Editor&)> Effect(CommandCode code) {
  return [code](Editor& ed) { ApplyEffect(ed.sample, ed.undo, ed.ui, code); };
}
// An operation of a part the editor holds, as the table's owner.
template <auto part, class Part>
std::function<void(Editor&)> Of(void (*operation)(Part&)) {
  // The member pointer is given as a template argument and Part is deduced from the operation:
  // Of<&Editor::player>(SbSpeakerOn) calls SbSpeakerOn(ed.player).
  return [operation](Editor& ed) { operation(ed.*part); };
}
// Makes an owner that hands the code straight to the player, as Effect does for the effects.
std::function<void(Editor&)> Play(CommandCode code) {
  return [code](Editor& ed) { PlayCommand(ed.player, code); };
}

// Built once, at the first call, and then shared, so its functions keep no state between runs. The
// columns go by position, with {} for one left empty. Expected numbers follow from Prepare and the
// start speed of 13000: an arrow moves Pos by the zoom, 16, and Tab by sixteen such steps, from
// 2500 to 2756.
const std::vector<Command>& CommandTable() {
  static const std::vector<Command> table = {
      {kNoCommand, "menu closed without a choice", {}, [](Editor& ed) { EXPECT_EQ(ed.view.Pos, 2500); }},
      {kKeyTab, "Tab", {}, [](Editor& ed) { EXPECT_EQ(ed.view.Pos, 2500 + 16 * 16); }},
      {kKeyEnter, "mix the Clipboard", FillClipboard, {}, MixClipboard, {"/C1"}},
      {kKeyCtrlR, "Sound Blaster speaker on", {}, {}, Of<&Editor::player>(SbSpeakerOn)},
      {' ', "play display", {}, {}, Play(' ')},
      {'!', "to 1-bit", {}, {}, Effect('!')},
      {'"', "to 2-bit", {}, {}, Effect('"')},
      {'#', "to 3-bit", {}, {}, Effect('#')},
      {'$', "to 4-bit", {}, {}, Effect('$')},
      {'(', "fade in", {}, {}, Effect('(')},
      {')', "fade out", {}, {}, Effect(')')},
      {'*', "copy", {}, {}, CopyArea, {"/C1"}},
      {'+', "speed up 1000", {}, [](Editor& ed) { EXPECT_EQ(ed.sample.Speed, 14000); }},
      {',', "mark begin", {}, [](Editor& ed) { EXPECT_EQ(ed.sample.AreaBegin, 2500); }},
      {'-', "speed down 1000", {}, [](Editor& ed) { EXPECT_EQ(ed.sample.Speed, 12000); }},
      {'.', "mark end", {}, [](Editor& ed) { EXPECT_EQ(ed.sample.AreaEnd, 2501); }},
      {'0', "digitize", {}, {}, Of<&Editor::player>(Digitize)},
      {'<', "speed down 100", {}, [](Editor& ed) { EXPECT_EQ(ed.sample.Speed, 12900); }},
      {'>', "speed up 100", {}, [](Editor& ed) { EXPECT_EQ(ed.sample.Speed, 13100); }},
      {'A', "Amiga->PC", {}, {}, Effect('A')},
      {'B', "1-bit convert", {}, {}, Effect('B')},
      {'C', "low-pass", {}, {}, Effect('C')},
      {'D', "volume 3/4", {}, {}, Effect('D')},
      {'E', "volume 4/3", {}, {}, Effect('E')},
      {'F', "maximum volume", QuietArea, {}, Effect('F')},
      {'G', "double speed", {}, {}, Effect('G')},
      {'H', "high-pass", {}, {}, Effect('H')},
      {'I', "centre", {}, {}, Effect('I')},
      {'J', "set volume", {}, {}, Effect('J')},
      {'K', "K: wait and redraw", SpoilWaveform, {}, Effect('K')},
      {'L', "loop type", {}, [](Editor& ed) { EXPECT_EQ(ed.sample.loopType, LoopType::PingPong); }},
      {'M', "M: wait and redraw", SpoilWaveform, {}, Effect('M')},
      {'N', "invert", {}, {}, Effect('N')},
      {'O', "SB un-oversample", OversampledArea, {}, Effect('O')},
      {'P', "pitch", {}, {}, Of<&Editor::files>(ShowPitch)},
      {'Q', "quit", {}, [](Editor& ed) { EXPECT_TRUE(ed.QuitRequested); }},
      {'R', "enhance high frequencies", {}, {}, Effect('R')},
      {'S', "resample", [](HeadlessEditor& wv) { wv.Script("text 20000\nkey ENTER\n"); },
       [](Editor& ed) { EXPECT_EQ(ed.sample.Speed, 20000); }, Of<&Editor::files>(ResampleSample)},
      {'T',
       "tune to a note",
       [](HeadlessEditor& wv) { wv.Script("text A-4\nkey ENTER\n"); },
       {},
       Of<&Editor::files>(TuneToNote)},
      {'U', "U: wait and redraw", SpoilWaveform, {}, Effect('U')},
      {'V',
       "volume ramp",
       [](HeadlessEditor& wv) { wv.Script("text 0\nkey ENTER\ntext 300\nkey ENTER\n"); },
       {},
       Effect('V')},
      {'W', "reverse", {}, {}, Effect('W')},
      {'X',
       "crossfade the loop",
       [](HeadlessEditor& wv) { wv.Script("text 100\nkey ENTER\n"); },
       {},
       [](Editor& ed) { CrossfadeLoop(ed.sample, ed.undo, ed.ui); }},
      {'Y', "Y: wait and redraw", SpoilWaveform, {}, Effect('Y')},
      {'Z', "zero crossings", {}, {}, [](Editor& ed) { SnapToZeroCrossings(ed.sample, ed.ui); }},
      {'[',
       "zoom area begin",
       {},
       [](Editor& ed) {
         // The view begins 300 bytes before the mark at 2000, and Pos lands on the mark itself.
         EXPECT_EQ(ed.view.ViewBegin, 1700);
         EXPECT_EQ(ed.view.Pos, 2000);
       }},
      {']',
       "zoom area end",
       {},
       [](Editor& ed) {
         // The same 300 bytes before the end mark: 3000 - 300.
         EXPECT_EQ(ed.view.ViewBegin, 2700);
         EXPECT_EQ(ed.view.Pos, 3000);
       }},
      {'_', "clear memory", {}, [](Editor& ed) { EXPECT_EQ(ed.sample.EditLen, 0); }},
      {'a', "play area", {}, {}, Play('a')},
      {'b', "save block", {}, {}, Of<&Editor::files>(SaveBlock)},
      {'d', "scope", {}, {}, Of<&Editor::player>(ShowScope)},
      {'e', "loop test", {}, {}, Play('e')},
      {'f', "toggle play mode", {}, [](Editor& ed) { EXPECT_EQ(ed.play.OutputDevice, 2); }},
      {'g', "toggle spectrogram", {}, [](Editor& ed) { EXPECT_TRUE(ed.view.SpectrogramView); }},
      {'h', "toggle display", {}, [](Editor& ed) { EXPECT_FALSE(ed.view.EnvelopeView); }},
      {'i', "inzoom", {}, [](Editor& ed) { EXPECT_EQ(ed.view.ViewBegin, 9984 / 3); }},
      {'k', "toggle loop", {}, [](Editor& ed) { EXPECT_EQ(ed.play.Loop, 0); }},
      {'l', "load sample", {}, {}, Of<&Editor::files>(LoadSample)},
      {'m', "unmark", {}, [](Editor& ed) { EXPECT_EQ(ed.sample.AreaBegin, -1); }},
      {'n',
       "select all",
       {},
       [](Editor& ed) {
         // Selecting all goes by the sample and not by the view, so the end is 10000 although the
         // view stops at 9984.
         EXPECT_EQ(ed.sample.AreaBegin, 0);
         EXPECT_EQ(ed.sample.AreaEnd, 10000);
       }},
      {'o',
       "load original",
       [](HeadlessEditor& wv) { wv.ed.sample.FileName = "/nonexistent/drum.raw"; },
       {},
       Of<&Editor::files>(LoadOriginal)},
      {'p', "toggle draw mode", {}, [](Editor& ed) { EXPECT_TRUE(ed.mouse.DrawMode); }},
      {'r', "redraw", [](HeadlessEditor& wv) { wv.machine.graphics.ClearScreen(); },
       [](Editor& ed) { EXPECT_EQ(ed.machine.video.PixelColour(0, 9), kDarkGrey); }},
      {'s', "save sample", {}, {}, Of<&Editor::files>(SaveSample)},
      {'t', "append silence", {}, [](Editor& ed) { EXPECT_EQ(ed.sample.EditLen, 20000); }},
      {'u', "unzoom", NarrowView, [](Editor& ed) { EXPECT_EQ(ed.view.ViewBegin, 2700); }},
      {'v', "view all", NarrowView,
       [](Editor& ed) {
         // NarrowView had moved the view to 3000, so both ends have to change; the end comes back
         // as 9984, 624 columns of 16 bytes.
         EXPECT_EQ(ed.view.ViewBegin, 0);
         EXPECT_EQ(ed.view.ViewEnd, 9984);
       }},
      {'w', "play all", {}, {}, Play('w')},
      {'y', "merge sample", {}, {}, Of<&Editor::files>(MergeSample)},
      {'z', "zoom area", {}, [](Editor& ed) { EXPECT_EQ(ed.view.ViewBegin, 2000); }},
      {'}', "end the sample at Pos", {}, [](Editor& ed) { EXPECT_EQ(ed.sample.EditLen, 2500); }},
      {kSpeedPrompt, "speed prompt", [](HeadlessEditor& wv) { wv.Script("text 8000\nkey ENTER\n"); },
       [](Editor& ed) { EXPECT_EQ(ed.sample.Speed, 8000); }},
      {kPositionPrompt, "position prompt", [](HeadlessEditor& wv) { wv.Script("text 1234\nkey ENTER\n"); },
       [](Editor& ed) { EXPECT_EQ(ed.view.Pos, 1234); }},
      {kKeyShiftTab, "Shift-Tab", {}, [](Editor& ed) { EXPECT_EQ(ed.view.Pos, 2500 - 16 * 16); }},
      {kKeyF1, "help", {}, {}, ShowHelp},
      {kKeyF2, "new keys' help", {}, {}, ShowNewKeysHelp},
      {kKeyHome, "Home", {}, [](Editor& ed) { EXPECT_EQ(ed.view.Pos, 0); }},
      {kKeyPgUp, "PgUp", {}, [](Editor& ed) { EXPECT_EQ(ed.view.Pos, 2000); }},
      {kKeyLeft, "Left", {}, [](Editor& ed) { EXPECT_EQ(ed.view.Pos, 2500 - 16); }},
      {kKeyRight, "Right", {}, [](Editor& ed) { EXPECT_EQ(ed.view.Pos, 2500 + 16); }},
      {kKeyEnd, "End", {}, [](Editor& ed) { EXPECT_EQ(ed.view.Pos, 9984); }},
      {kKeyPgDn, "PgDn", {}, [](Editor& ed) { EXPECT_EQ(ed.view.Pos, 3000); }},
      {kKeyIns, "paste", FillClipboard, {}, PasteClipboard, {"/C1"}},
      {kKeyDel, "cut", {}, {}, CutArea},
      {kDosShell,
       "DOS shell",
       {},
       [](Editor& ed) {
         EXPECT_EQ(ed.machine.video.Mode(), kEgaMode);
         EXPECT_EQ(ed.machine.video.PixelColour(0, 0), kBlack) << "nothing is drawn afterwards";
       }},
  };
  return table;
}

// Everything a command can leave behind: the shared values, the screen, the
// sample, what was printed, what reached the sound devices and the card's
// speaker switch, the emulated time, and whether it was left waiting for a
// key when the events ran out.
struct Outcome {
  // StateJson's text, which holds the shared values in a form that compares as one string.
  std::string state;
  std::array<std::array<uint8_t, kPlaneBytes>, 4> planes;
  std::vector<uint8_t> sample;
  std::string console;
  // How many bytes reached the sound devices, not which ones.
  size_t deviceBytes = 0;
  bool sbSpeaker = false;
  // Emulated time, so equal runs give equal numbers, and a command that waits differs from one
  // that does not even if the screen ends the same.
  uint64_t micros = 0;
  bool waiting = false;
  // The defaulted comparison covers all the fields, so one added later takes part without a change
  // here.
  bool operator==(const Outcome&) const = default;
};

// Runs `act` on an editor of its own, made from the row's switches and setup, and gathers what it
// leaves. The dispatched run, the owner's and the idle one all come through here, so they differ
// in `act` alone.
Outcome OutcomeOf(const Command& c, const std::function<void(Editor&)>& act) {
  HeadlessEditor wv(c.switches);
  Prepare(wv);
  Outcome out;
  // Set after Prepare, so bytes sent while starting up are not counted; bytes from the setup would
  // be, alike in all runs of the row.
  wv.LogDevices([&](uint8_t) { ++out.deviceBytes; });
  if (c.setup) c.setup(wv);
  // A command that opens a dialog asks for keys the row may not have queued. The script's end is
  // then thrown through it, and the state it had reached is still compared, with `waiting` set.
  try {
    act(wv.ed);
  } catch (const testing::ScriptEnded&) {
    out.waiting = true;
  }
  out.state = StateJson(wv.ed);
  out.planes = wv.machine.video.planes;
  // The length is compared along with the bytes, since the vector has EditLen elements.
  for (int32_t i = 0; i < wv.ed.sample.EditLen; ++i) out.sample.push_back(ReadByte(wv.ed.sample, i));
  out.console = wv.Console();
  out.sbSpeaker = wv.machine.sound.soundBlaster.SpeakerIsOn();
  out.micros = wv.frontEnd.NowMicros();
  return out;
}

// Runs the user's shell as the given program for as long as it lives.
class ShellOverride {
 public:
  // The old value is copied before setenv, which may make getenv's pointer invalid.
  explicit ShellOverride(const char* program) {
    if (const char* old = std::getenv("SHELL")) saved = old;
    setenv("SHELL", program, 1);
  }
  // Puts the old value back, or removes the variable if there was none.
  ~ShellOverride() {
    if (saved)
      setenv("SHELL", saved->c_str(), 1);
    else
      unsetenv("SHELL");
  }

 private:
  // Empty when SHELL was not set, which is not the same as set to an empty text.
  std::optional<std::string> saved;
};

// Makes dir the current directory for as long as it lives.
class InDirectory {
 public:
  // The old directory is read in the initializer, before the body changes it.
  explicit InDirectory(const std::filesystem::path& dir) : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(previous); }

 private:
  std::filesystem::path previous;
};

// Walks the table with a fresh editor for a run, so the order of the rows does not matter.
TEST(DispatchCommand, EveryCodeReachesItsCommand) {
  // For the DOS shell's row: a program that ends at once without reading input.
  ShellOverride shell("/bin/true");
  // The file dialogs list the current directory: one that nothing else writes to.
  const testing::ScratchDirectory scratch;
  // Declared after scratch and so destroyed before it: the process has left the directory by the
  // time scratch goes.
  const InDirectory here(scratch.Path());
  for (const Command& c : CommandTable()) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.check || c.owner) << "a row without a check";
    if (c.check) {
      HeadlessEditor wv(c.switches);
      Prepare(wv);
      if (c.setup) c.setup(wv);
      DispatchCommand(wv.ed, c.code);
      c.check(wv.ed);
      continue;
    }
    const Outcome dispatched = OutcomeOf(c, [&c](Editor& ed) { DispatchCommand(ed, c.code); });
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both outcomes, planes and all, on a
    // failure.
    EXPECT_TRUE(dispatched == OutcomeOf(c, c.owner)) << "not what its command does";
    // Without this a row would pass when code and operation both change nothing, such as a redraw
    // of a picture that is already right; that is why some rows spoil the waveform first.
    EXPECT_FALSE(dispatched == OutcomeOf(c, [](Editor&) {})) << "nothing happened";
  }
}

// The letters here are lower case and their capitals are in the table, so case must count: Q quits
// and q does nothing.
TEST(DispatchCommand, CodesOutsideTheTableDoNothing) {
  const CommandCode others[] = {'q',    'c',      'j',  'x', '1',  '9',  kKeyEsc, kKeyBackspace,
                                kKeyUp, kKeyDown, 1061, 502, 2000, 2002, 3000,    -1};
  for (CommandCode code : others) {
    HeadlessEditor wv;
    Prepare(wv);
    const std::string state = StateJson(wv.ed);
    // A copy, taken after Prepare; a reference would compare the planes with themselves.
    const auto planes = wv.machine.video.planes;
    DispatchCommand(wv.ed, code);
    EXPECT_EQ(StateJson(wv.ed), state) << code;
    EXPECT_TRUE(wv.machine.video.planes == planes) << code;
  }
}

// 70000 - 65536 leaves 4464 and -1 becomes 65535, while 65536 leaves 0 and is refused, so the
// speed stays 13000. -999 changes nothing either, though its low sixteen bits would be 64537.
TEST(DispatchCommand, SpeedPromptTakesTheLowSixteenBitsAndRefusesZero) {
  struct Case {
    const char* typed;
    uint16_t speed;
  } cases[] = {
      {"text 70000\nkey ENTER\n", 4464},  {"text 8000\nkey ENTER\n", 8000},
      {"text -1\nkey ENTER\n", 65535},    {"text 0\nkey ENTER\n", 13000},
      {"text 65536\nkey ENTER\n", 13000}, {"text -999\nkey ENTER\n", 13000},
      {"text 500\nkey ESC\n", 13000},
  };
  for (const Case& c : cases) {
    HeadlessEditor wv;
    Prepare(wv);
    // Queued before the dispatch, because the prompt reads its keys while DispatchCommand runs.
    wv.Script(c.typed);
    DispatchCommand(wv.ed, kSpeedPrompt);
    EXPECT_EQ(wv.ed.sample.Speed, c.speed) << c.typed;
  }
}

// Numbers outside the sample are moved to its nearer end: 99999 gives 10000 and -5 gives 0. Pos
// may be 10000, one past the last byte. -999 leaves Pos at 2500, as Esc does.
TEST(DispatchCommand, PositionPromptKeepsPosInsideTheSample) {
  struct Case {
    const char* typed;
    int32_t pos;
  } cases[] = {
      {"text 1234\nkey ENTER\n", 1234},   {"text 99999\nkey ENTER\n", 10000}, {"text -5\nkey ENTER\n", 0},
      {"text 10000\nkey ENTER\n", 10000}, {"text -999\nkey ENTER\n", 2500},   {"key ESC\n", 2500},
  };
  for (const Case& c : cases) {
    HeadlessEditor wv;
    Prepare(wv);
    wv.Script(c.typed);
    DispatchCommand(wv.ed, kPositionPrompt);
    EXPECT_EQ(wv.ed.view.Pos, c.pos) << c.typed;
  }
}

TEST(DispatchCommand, PromptsEndWithAWaveformRedrawThatWipesTheBox) {
  const struct {
    CommandCode code;
    int textColumn;  // 40 - half the prompt's length
  } cases[] = {{kSpeedPrompt, 35}, {kPositionPrompt, 28}};
  for (const auto& c : cases) {
    HeadlessEditor wv;
    Prepare(wv);
    // Esc gives the number up, so the box must be wiped even when the prompt changes nothing.
    wv.Script("text 77\nkey ESC\n");
    DispatchCommand(wv.ed, c.code);
    // The box's lit top edge lay on line 101 across the middle of the band.
    for (int x : {300, 320, 340}) EXPECT_NE(wv.Pixel(x, 101), kWhite) << c.code;
    // Both prompts begin with these four characters at their text column, so finding them would
    // mean the box is still there.
    EXPECT_NE(wv.TextAt(c.textColumn, 14, 4, TextNormal), "New ") << c.code;
  }
}

TEST(DispatchCommand, DosShellReturnsToTheStartUpModeAndOnlyTheFieldsComeBack) {
  ShellOverride shell("/bin/true");
  const struct {
    std::vector<std::string> args;
    int16_t mode;
  } cases[] = {{{}, kEgaMode}, {{"/M"}, kMonochromeMode}};
  for (const auto& c : cases) {
    HeadlessEditor wv(c.args);
    ASSERT_FALSE(wv.Start());
    // Draws everything before the shell, so that black in those places afterwards means the
    // picture was wiped and not that it was never drawn.
    RefreshScreen(wv.ed.ui, kRefreshAll);
    DispatchCommand(wv.ed, kDosShell);
    EXPECT_EQ(wv.machine.video.Mode(), c.mode);
    RefreshScreen(wv.ed.ui, kRefreshFields);  // the main loop's refresh after every command
    EXPECT_EQ(wv.TextAt(38, 41, 18, TextInverse), "      Pos:0       ");
    EXPECT_EQ(wv.Pixel(300, 4), kBlack) << "no title bar";
    EXPECT_EQ(wv.Pixel(300, 112), kBlack) << "no waveform band";
    EXPECT_EQ(wv.Pixel(300, 220), kBlack) << "no panel background";
  }
}

TEST(DispatchCommand, DosShellThatCannotStartStillRestoresTheMode) {
  // A path where no program lies, so the shell fails to start; the mode must come back on that way
  // too.
  ShellOverride shell("/nonexistent/shell");
  HeadlessEditor wv;
  ASSERT_FALSE(wv.Start());
  DispatchCommand(wv.ed, kDosShell);
  EXPECT_EQ(wv.machine.video.Mode(), kEgaMode);
}

// The program's own files (sound files, a sample being read) stay with it:
// the shell lists the descriptors it was given, and none is one of them.
TEST(DispatchCommand, DosShellInheritsNoneOfTheProgramsFiles) {
  testing::ScratchDirectory dir;
  // $$ is the shell's own process number, and ls -l shows the file behind each of its descriptors,
  // which is what the names are searched in.
  dir.WriteFile("fds.sh", "#!/bin/sh\nls -l /proc/$$/fd > " + (dir / "fds.txt").string() + "\n");
  dir.WriteFile("sample.raw", "bytes");
  // SHELL must name something that can be run, so the script needs the execute permission.
  fs::permissions(dir / "fds.sh", fs::perms::owner_all);
  ShellOverride shell((dir / "fds.sh").c_str());
  HeadlessEditor wv;
  ASSERT_FALSE(wv.Start());
  // Files opened in three ways, through the device log, the audio output and the DOS layer, are
  // open together when the shell starts.
  SoundFiles sound;
  ASSERT_EQ(sound.OpenDeviceLog(wv.machine, (dir / "log.bin").string()), "");
  ASSERT_EQ(sound.OpenAudioOut((dir / "out.wav").string(), 48000), "");
  std::FILE* reading = wv.machine.dos.OpenForReading((dir / "sample.raw").string());
  ASSERT_NE(reading, nullptr);
  DispatchCommand(wv.ed, kDosShell);
  // Closed after the dispatch, since a file closed earlier could not be inherited anyway.
  std::fclose(reading);
  const std::string listed = dir.ReadFile("fds.txt");
  // Checked first, because an empty or missing listing would pass the searches below.
  EXPECT_NE(listed.find("fds.txt"), std::string::npos) << "the listing of the shell's own descriptors";
  for (const char* name : {"log.bin", "out.wav", "sample.raw"})
    EXPECT_EQ(listed.find(name), std::string::npos) << name << " in\n" << listed;
}

}  // namespace
}  // namespace wv
