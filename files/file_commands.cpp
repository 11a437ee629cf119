#include "files/file_commands.h"

#include <optional>
#include <string>
#include <utility>

#include "document/sample_store.h"
#include "document/undo_history.h"
#include "files/file_guard.h"
#include "files/file_parts.h"
#include "files/sample_file.h"
#include "ui/file_selector.h"
#include "ui/input.h"
#include "ui/status_panel.h"

namespace wv {

namespace {

constexpr const char* kFileErrorText = "\n\nFILE ERROR!\nPress a key...\n";

// The chosen name, or nothing when the user cancelled.
std::optional<std::string> ChooseFile(FileParts& files, const char* title, bool writing) {
  auto name = SelectFile(files.ui, title, writing);
  if (!name) RefreshScreen(files.ui, kRefreshWaveform);
  return name;
}

// The file operations work on FileName: the chosen name stands in for it
// while one runs, and stays only when kept (a load or save of the whole
// sample that succeeded), with the path it has from here.
class ChosenName {
 public:
  ChosenName(FileParts& files, std::string name)
      : files(files),
        previousPath(std::exchange(files.sample.FilePath, files.ui.machine.dos.TrueName(name))),
        previous(std::exchange(files.sample.FileName, std::move(name))) {}
  ~ChosenName() {
    if (kept) return;
    files.sample.FileName = previous;
    files.sample.FilePath = previousPath;
  }
  ChosenName(const ChosenName&) = delete;
  ChosenName& operator=(const ChosenName&) = delete;
  void Keep() { kept = true; }

 private:
  FileParts& files;
  std::string previousPath, previous;
  bool kept = false;
};

void EmptySample(FileParts& files) {
  Empty(files.sample);
  files.ui.view.ViewEnd = 0;
  files.ui.view.ViewBegin = 0;
}

// The screen again after a question answered no.
void Refused(FileParts& files) { RefreshScreen(files.ui, kRefreshAll); }

// The file of that name in place of the sample; one that cannot be read,
// or that another Wavecarver has open and the user leaves to it, leaves the
// sample as it was.
void LoadNamed(FileParts& files, const std::string& name) {
  auto claim = ClaimFile(files, name);
  if (!claim) return Refused(files);
  SampleChange change(files.undo);
  if (!change.Overwrite(0, files.sample.StoreCapacity)) return;
  bool loaded = false;
  {
    ChosenName chosen(files, name);
    EmptySample(files);
    loaded = ReadSampleFile(files) == 0;
    if (loaded) chosen.Keep();
  }
  if (loaded) {
    change.Finish();
    MarkSampleSaved(files.undo);
    KeepClaim(files, std::move(*claim));
  } else {
    change.Abandon();
  }
  RefreshScreen(files.ui, kRefreshAll);
}

}  // namespace

void LoadSample(FileParts& files) {
  if (const auto name = ChooseFile(files, "Load file", false)) LoadNamed(files, *name);
}

void LoadDroppedFile(FileParts& files) {
  if (const auto name = files.ui.machine.desktop.TakeDroppedFile()) LoadNamed(files, *name);
}

void MergeSample(FileParts& files) {
  const auto name = ChooseFile(files, "Merge file", false);
  SampleChange change(files.undo);
  if (!name || !change.Overwrite(files.sample.EditLen, files.sample.EditFree)) return;
  {
    ChosenName chosen(files, *name);
    ReadSampleFile(files, SampleReading::Merge);
  }
  change.Finish();
  RefreshScreen(files.ui, kRefreshAll);
}

void LoadOriginal(FileParts& files) {
  if (files.sample.FileName == kNoName) return;
  auto claim = ClaimFile(files, files.sample.FileName);
  if (!claim) return Refused(files);
  SampleChange change(files.undo);
  if (!change.Overwrite(0, files.sample.StoreCapacity)) return;
  SetLength(files.sample, 0);
  MouseHidden hidden(files.ui);
  files.ui.machine.graphics.ClearScreen();
  if (ReadSampleFile(files) != 0) {
    change.Abandon();
    files.ui.machine.dos.Print(kFileErrorText);
    files.ui.machine.dos.ReportError(kFileErrorText);
    WaitEvent(files.ui);
  } else {
    // The marks stay, but not past the end of a file that came back shorter.
    KeepMarksInSample(files.sample);
    change.Finish();
    MarkSampleSaved(files.undo);
    KeepClaim(files, std::move(*claim));
  }
  RefreshScreen(files.ui, kRefreshAll);
}

// The whole sample to the file of that name; the sample keeps the name
// when asked to and all of it was written.
void SaveWhole(FileParts& files, const std::string& name, bool nameKept) {
  if (!MayWriteOver(files, name)) return Refused(files);
  {
    ChosenName chosen(files, name);
    if (WriteSampleFile(files) == 0) {
      if (nameKept) chosen.Keep();
      MarkSampleSaved(files.undo);
    }
  }
  FollowFileName(files);
  RefreshScreen(files.ui, kRefreshAll);
}

void SaveSample(FileParts& files) {
  if (const auto name = ChooseFile(files, "Save file", true)) SaveWhole(files, *name, true);
}

// To the file itself, wherever the dialogs have moved since; the sample
// keeps the name as the title shows it.
void SaveUnderFileName(FileParts& files) {
  const std::string& name = files.sample.FileName;
  if (name == kNoName || name == kNotFound)
    SaveSample(files);
  else
    SaveWhole(files, files.sample.FilePath, false);
}

// Without a marked area there is no block to save: refused, silently.
void SaveBlock(FileParts& files) {
  if (files.sample.AreaBegin < 0) return;
  const auto name = ChooseFile(files, "Save block", true);
  if (!name) return;
  if (!MayWriteOver(files, *name)) return Refused(files);
  {
    ChosenName chosen(files, *name);
    WriteBlockFile(files);
  }
  RefreshScreen(files.ui, kRefreshAll);
}

}  // namespace wv
