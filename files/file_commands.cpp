#include "files/file_commands.h"

#include "files/sample_file.h"
#include "shell/editor.h"
#include "store/sample_store.h"
#include "ui/file_selector.h"
#include "ui/input.h"
#include "ui/status_panel.h"

namespace wv {

namespace {

constexpr const char* kNoName = "noname";
constexpr const char* kFileErrorText = "\n\nFILE ERROR!\nPress a key...\n";

// The chosen name becomes the current one; false when the user cancelled.
bool ChooseFile(Editor& ed, const char* title, bool writing) {
  const auto name = SelectFile(ed, title, writing);
  if (!name) {
    RefreshScreen(ed, kRefreshWaveform);
    return false;
  }
  ed.FileName = *name;
  return true;
}

}  // namespace

void LoadSample(Editor& ed) {
  if (!ChooseFile(ed, "Load file", false)) return;
  ed.EditLen = 0;
  ed.ViewEnd = 0;
  ed.ViewBegin = 0;
  ed.AreaEnd = -1;
  ed.AreaBegin = -1;
  ed.EditFree = ed.StoreCapacity;
  FillSilence(ed);
  ReadSampleFile(ed);
  RefreshScreen(ed, kRefreshAll);
}

void MergeSample(Editor& ed) {
  if (!ChooseFile(ed, "Merge file", false)) return;
  ReadSampleFile(ed, SampleReading::Merge);
  RefreshScreen(ed, kRefreshAll);
}

void LoadOriginal(Editor& ed) {
  if (ed.FileName == kNoName) return;
  ed.EditLen = 0;
  ed.EditFree = ed.StoreCapacity;
  MouseHidden hidden(ed);
  ed.machine.graphics.ClearScreen();
  if (ReadSampleFile(ed) != 0) {
    ed.machine.dos.Print(kFileErrorText);
    WaitEvent(ed);
  }
  // The marks stay, but not past the end of a file that came back shorter.
  KeepMarksInSample(ed);
  RefreshScreen(ed, kRefreshAll);
}

void SaveSample(Editor& ed) {
  if (!ChooseFile(ed, "Save file", true)) return;
  WriteSampleFile(ed);
  RefreshScreen(ed, kRefreshAll);
}

// Without a marked area there is no block to save: refused, silently.
void SaveBlock(Editor& ed) {
  if (ed.AreaBegin < 0) return;
  if (!ChooseFile(ed, "Save block", true)) return;
  WriteBlockFile(ed);
  RefreshScreen(ed, kRefreshAll);
}

}  // namespace wv
