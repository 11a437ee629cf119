#include "shell/work_recovery.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "document/sample_journal.h"
#include "files/file_guard.h"
#include "files/unsaved_work.h"
#include "host/state_files.h"
#include "machine/video_adapter.h"
#include "shell/editor.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/status_panel.h"

namespace wv {

namespace {

constexpr const char* kRecoverText = "Recover unsaved work of ";
constexpr const char* kFromText = " from ";
constexpr const char* kYesNoText = " (Y/N)?";
constexpr const char* kKeptText = "Unsaved work is kept in ";
constexpr const char* kDateFormat = "%Y-%m-%d %H:%M";
constexpr size_t kDateLength = 16;  // YYYY-MM-DD HH:MM
// A box fits the screen's width less a column of frame either side.
constexpr size_t kWidestText = kScreenWidth / kCellWidth - 2;
constexpr const char* kCutMark = "...";

std::string LocalTime(int64_t seconds) {
  const std::time_t time = std::time_t(seconds);
  std::tm local{};
  localtime_r(&time, &local);
  char text[kDateLength + 1];
  std::strftime(text, sizeof text, kDateFormat, &local);
  return text;
}

// The text with `shown` in it, its middle cut out where the whole would not
// fit the screen.
std::string Fitted(const std::string& before, std::string shown, const std::string& after) {
  const size_t room = kWidestText - before.size() - after.size();
  if (shown.size() > room) {
    const size_t kept = room - std::string_view(kCutMark).size();
    shown = shown.substr(0, kept / 2) + kCutMark + shown.substr(shown.size() - (kept - kept / 2));
  }
  return before + shown + after;
}

// The work of the journal as a file, as an end keeps it; the sample stays
// as it was. The file, or empty when it could not be written.
std::string KeepAsFile(Editor& ed, LeftJournal& journal) {
  ed.undo.journal = nullptr;
  SampleStash stash = StashSample(ed.undo);
  std::string kept;
  if (RecoverJournal(ed.undo, journal.descriptor)) kept = KeepUnsavedWork(ed.files);
  UnstashSample(ed.undo, std::move(stash));
  ed.undo.journal = &ed.journal;
  return kept;
}

void Recover(Editor& ed, LeftJournal& journal) {
  // Work of this run that is not saved yet gives way only once it is kept.
  if (HasUnsavedWork(ed.files) && KeepUnsavedWork(ed.files).empty()) return;
  ed.journal.Remove();
  if (!RecoverJournal(ed.undo, journal.descriptor)) return;
  // The work is in this run's journal, on the disk, before the old one goes.
  ed.journal.Begin();
  ed.journal.Sync();
  FollowFileName(ed.files);
  Release(journal, true);
}

}  // namespace

void OfferLeftWork(Editor& ed) {
  bool asked = false;
  for (LeftJournal& journal : LeftJournals(StateDirectory())) {
    const auto summary = SummariseJournal(journal.descriptor);
    // A journal torn before its first whole record holds no change.
    if (!summary) {
      Release(journal, true);
      continue;
    }
    if (summary->storeCapacity != ed.sample.StoreCapacity) {
      std::fprintf(stderr, "wv: the unsaved work in %s needs a store of %ld bytes (/E)\n",
                   journal.path.c_str(), long(summary->storeCapacity));
      Release(journal, false);
      continue;
    }
    const std::string name = std::filesystem::path(summary->fileName).filename().string();
    const std::string question =
        Fitted(kRecoverText, name, kFromText + LocalTime(journal.modifiedSeconds) + kYesNoText);
    asked = true;
    if (AskYesNo(ed.ui, question.c_str()))
      Recover(ed, journal);
    else
      Release(journal, !KeepAsFile(ed, journal).empty());
    Release(journal, false);
    RefreshScreen(ed.ui, kRefreshAll);
  }
  if (asked) RefreshScreen(ed.ui, kRefreshAll);
  // Named over the start-up box, which the first key or click clears: the
  // newest file, in the folder where the others lie too.
  const std::vector<std::string> kept = TakeUnnamedRecoveries();
  if (!kept.empty()) ShowMessage(ed.ui, Fitted(kKeptText, kept.back(), "").c_str());
}

}  // namespace wv
