#include "files/file_commands.h"

#include <optional>
#include <string>
#include <utility>

#include "document/sample_store.h"
#include "document/undo_history.h"
#include "files/sample_file.h"
#include "shell/editor.h"
#include "ui/file_selector.h"
#include "ui/input.h"
#include "ui/status_panel.h"

namespace wv {

namespace {

constexpr const char* kNoName = "noname";
constexpr const char* kFileErrorText = "\n\nFILE ERROR!\nPress a key...\n";

// The chosen name, or nothing when the user cancelled.
std::optional<std::string> ChooseFile(Editor& ed, const char* title, bool writing) {
  auto name = SelectFile(ed.ui, title, writing);
  if (!name) RefreshScreen(ed.ui, kRefreshWaveform);
  return name;
}

// The file operations work on FileName: the chosen name stands in for it
// while one runs, and stays only when kept (a load or save of the whole
// sample that succeeded).
class ChosenName {
 public:
  ChosenName(Editor& ed, std::string name)
      : ed(ed), previous(std::exchange(ed.sample.FileName, std::move(name))) {}
  ~ChosenName() {
    if (!kept) ed.sample.FileName = previous;
  }
  ChosenName(const ChosenName&) = delete;
  ChosenName& operator=(const ChosenName&) = delete;
  void Keep() { kept = true; }

 private:
  Editor& ed;
  std::string previous;
  bool kept = false;
};

void EmptySample(Editor& ed) {
  ed.sample.EditLen = 0;
  ed.view.ViewEnd = 0;
  ed.view.ViewBegin = 0;
  ed.sample.AreaEnd = -1;
  ed.sample.AreaBegin = -1;
  ed.sample.EditFree = ed.sample.StoreCapacity;
  FillSilence(ed.sample);
}

// The file of that name in place of the sample; one that cannot be read
// leaves the sample as it was.
void LoadNamed(Editor& ed, const std::string& name) {
  if (!RecordOverwrite(ed.undo, 0, ed.sample.StoreCapacity)) return;
  bool loaded = false;
  {
    ChosenName chosen(ed, name);
    EmptySample(ed);
    loaded = ReadSampleFile(ed) == 0;
    if (loaded) chosen.Keep();
  }
  if (loaded) {
    FinishStep(ed.undo);
    MarkSampleSaved(ed.undo);
  } else {
    AbandonStep(ed.undo);
  }
  RefreshScreen(ed.ui, kRefreshAll);
}

}  // namespace

void LoadSample(Editor& ed) {
  if (const auto name = ChooseFile(ed, "Load file", false)) LoadNamed(ed, *name);
}

void LoadDroppedFile(Editor& ed) {
  if (const auto name = ed.machine.desktop.TakeDroppedFile()) LoadNamed(ed, *name);
}

void MergeSample(Editor& ed) {
  const auto name = ChooseFile(ed, "Merge file", false);
  if (!name || !RecordOverwrite(ed.undo, ed.sample.EditLen, ed.sample.EditFree)) return;
  {
    ChosenName chosen(ed, *name);
    ReadSampleFile(ed, SampleReading::Merge);
  }
  FinishStep(ed.undo);
  RefreshScreen(ed.ui, kRefreshAll);
}

void LoadOriginal(Editor& ed) {
  if (ed.sample.FileName == kNoName || !RecordOverwrite(ed.undo, 0, ed.sample.StoreCapacity)) return;
  ed.sample.EditLen = 0;
  ed.sample.EditFree = ed.sample.StoreCapacity;
  MouseHidden hidden(ed.ui);
  ed.machine.graphics.ClearScreen();
  if (ReadSampleFile(ed) != 0) {
    AbandonStep(ed.undo);
    ed.machine.dos.Print(kFileErrorText);
    ed.machine.dos.ReportError(kFileErrorText);
    WaitEvent(ed.ui);
  } else {
    // The marks stay, but not past the end of a file that came back shorter.
    KeepMarksInSample(ed.sample);
    FinishStep(ed.undo);
    MarkSampleSaved(ed.undo);
  }
  RefreshScreen(ed.ui, kRefreshAll);
}

void SaveSample(Editor& ed) {
  const auto name = ChooseFile(ed, "Save file", true);
  if (!name) return;
  {
    ChosenName chosen(ed, *name);
    if (WriteSampleFile(ed) == 0) {
      chosen.Keep();
      MarkSampleSaved(ed.undo);
    }
  }
  RefreshScreen(ed.ui, kRefreshAll);
}

// Without a marked area there is no block to save: refused, silently.
void SaveBlock(Editor& ed) {
  if (ed.sample.AreaBegin < 0) return;
  const auto name = ChooseFile(ed, "Save block", true);
  if (!name) return;
  {
    ChosenName chosen(ed, *name);
    WriteBlockFile(ed);
  }
  RefreshScreen(ed.ui, kRefreshAll);
}

}  // namespace wv
