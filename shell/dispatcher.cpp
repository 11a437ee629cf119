/*
 * Turns one command code into one call. Keys, prompts, dropped files and the wheel all arrive here
 * as codes, and each case passes on the part of the editor its command needs: the whole editor,
 * the player, the files, or the sample with its undo history and screen. Codes without a case go
 * to the effects. Only the prompts and the DOS shell are carried out in this file itself.
 */
#include "shell/dispatcher.h"

#include <algorithm>

#include "effects/effects.h"
#include "effects/loop_effects.h"
#include "files/file_commands.h"
#include "files/resample_command.h"
#include "files/tuning_commands.h"
#include "shell/draw_mode.h"
#include "shell/editing.h"
#include "shell/editor.h"
#include "shell/help.h"
#include "shell/undo_commands.h"
#include "shell/view_commands.h"
#include "sound/play_commands.h"
#include "sound/sound_blaster.h"
#include "ui/message_box.h"
#include "ui/status_panel.h"

namespace wv {

namespace {

constexpr const char* kSpeedPromptText = "New speed: ";
constexpr const char* kPositionPromptText = "New position (in bytes): ";

// The value is cut to 16 bits before the zero test, so 65536 counts as 0 and leaves the speed
// alone too.
void PromptSpeed(Editor& ed) {
  const int32_t value = PromptNumber(ed.ui, kSpeedPromptText);
  // Speed 0 has no timer divisor, so it is refused like ESC.
  if (value != kPromptCancelled && uint16_t(value) != 0) ed.sample.Speed = uint16_t(value);
  RefreshScreen(ed.ui, kRefreshWaveform);
}

void PromptPosition(Editor& ed) {
  const int32_t value = PromptNumber(ed.ui, kPositionPromptText);
  // A typed position is kept inside the sample.
  if (value != kPromptCancelled) ed.view.Pos = ClampIntoSample(ed.sample, value);
  // Redraws after a cancelled prompt as well, when the position has not changed.
  RefreshScreen(ed.ui, kRefreshWaveform);
}

// RunShell returns only when the shell has ended, so the chosen video mode comes back after that.
// The shell's exit status is not used.
void RunDosShell(Editor& ed) {
  ed.machine.graphics.SetVideoMode(kTextMode);
  ed.machine.dos.RunShell();
  ed.machine.graphics.SetVideoMode(ed.videoModeChosen);
}

}  // namespace

// Letter case matters: 's' saves while 'S' resamples, and 'l' loads while 'L' changes the loop
// type.
void DispatchCommand(Editor& ed, CommandCode code) {
  switch (code) {
    // Needs its own case, or it would fall through to ApplyEffect.
    case kNoCommand:
      break;
    // These keys share one handler, which gets the code to tell them apart.
    case kKeyTab:
    case kKeyShiftTab:
    case kKeyLeft:
    case kKeyRight:
    case kKeyHome:
    case kKeyEnd:
    case kKeyPgUp:
    case kKeyPgDn:
      MovePointer(ed, code);
      break;
    case kKeyEnter:
      MixClipboard(ed);
      break;
    case kKeyCtrlR:
      SbSpeakerOn(ed.player);
      break;
    case kKeyCtrlS:
      SaveUnderFileName(ed.files);
      break;
    case kKeyCtrlY:
      Redo(ed);
      break;
    case kKeyCtrlZ:
      Undo(ed);
      break;
    case ' ':
    case 'a':
    case 'e':
    case 'w':
      PlayCommand(ed.player, code);
      break;
    case '*':
      CopyArea(ed);
      break;
    case '+':
    case '-':
    case '<':
    case '>':
      ChangeSpeed(ed.player, code);
      break;
    case ',':
      MarkBegin(ed);
      break;
    case '.':
      MarkEnd(ed);
      break;
    case '0':
      Digitize(ed.player);
      break;
    case 'L':
      ToggleLoopType(ed.player);
      break;
    case 'P':
      ShowPitch(ed.files);
      break;
    // Only raises the flag and returns; nothing is closed or saved at this point.
    case 'Q':
      ed.QuitRequested = true;
      break;
    case 'S':
      ResampleSample(ed.files);
      break;
    case 'X':
      CrossfadeLoop(ed.sample, ed.undo, ed.ui);
      break;
    case 'Z':
      // Unlike the crossfade above, this call is not given the undo history.
      SnapToZeroCrossings(ed.sample, ed.ui);
      break;
    case 'T':
      TuneToNote(ed.files);
      break;
    case '[':
      ZoomAreaBegin(ed);
      break;
    case ']':
      ZoomAreaEnd(ed);
      break;
    case '_':
      ClearMemory(ed);
      break;
    case 'b':
      SaveBlock(ed.files);
      break;
    case 'd':
      ShowScope(ed.player);
      break;
    case 'f':
      TogglePlayMode(ed.player);
      break;
    case 'g':
      ToggleSpectrogram(ed);
      break;
    case 'h':
      ToggleDisplay(ed);
      break;
    case 'i':
      InZoom(ed);
      break;
    case 'k':
      ToggleLoop(ed.player);
      break;
    case 'l':
    case kKeyCtrlO:
      LoadSample(ed.files);
      break;
    case 'm':
      UnmarkArea(ed);
      break;
    case 'n':
      SelectAll(ed);
      break;
    case 'o':
      LoadOriginal(ed.files);
      break;
    case 'p':
      ToggleDrawMode(ed);
      break;
    case 'r':
      Redraw(ed);
      break;
    case 's':
      SaveSample(ed.files);
      break;
    case 't':
      PasteEmptiness(ed);
      break;
    case 'u':
      UnZoom(ed);
      break;
    case 'v':
      ViewAll(ed);
      break;
    case 'y':
      MergeSample(ed.files);
      break;
    case 'z':
      ZoomArea(ed);
      break;
    case '}':
      RemarkEndOfFile(ed);
      break;
    case kSpeedPrompt:
      PromptSpeed(ed);
      break;
    case kPositionPrompt:
      PromptPosition(ed);
      break;
    case kKeyF1:
      ShowHelp(ed);
      break;
    case kKeyF2:
      ShowNewKeysHelp(ed);
      break;
    case kKeyIns:
      PasteClipboard(ed);
      break;
    case kKeyDel:
      CutArea(ed);
      break;
    // WaitMainLoopEvent has the desktop accept drops and wheel turns only while the main loop
    // waits, so these codes do not come from a drop made during a dialog.
    case kFileDropped:
      LoadDroppedFile(ed.files);
      break;
    case kWheelIn:
    case kWheelOut:
      WheelZoom(ed, code);
      break;
    case kDosShell:
      RunDosShell(ed);
      break;
    // ApplyEffect gets every code not listed above, so a new command must not take a code that an
    // effect already uses: its case here would hide the effect.
    default:
      ApplyEffect(ed.sample, ed.undo, ed.ui, code);
      break;
  }
}

}  // namespace wv
