#include "shell/undo_commands.h"

#include <string>

#include "document/undo_history.h"
#include "files/file_guard.h"
#include "shell/editor.h"
#include "ui/message_box.h"
#include "ui/status_panel.h"

namespace wv {

namespace {

constexpr const char* kNothingToUndoText = "Nothing to undo";
constexpr const char* kNothingToRedoText = "Nothing to redo";
constexpr const char* kCannotUndoText = "This cannot be undone. Continue anyway? (Y/N)";

// Without a step the message stays until the next redraw, nothing waits.
void Travel(Editor& ed, bool (*step)(UndoHistory&), const char* nothingText) {
  const std::string name = ed.sample.FileName;
  if (!step(ed.undo)) {
    ShowMessage(ed.ui, nothingText);
    return;
  }
  // The title shows the file name: a step that changes it redraws it too,
  // and the file's lock goes with it.
  if (ed.sample.FileName != name) FollowFileName(ed.files);
  RefreshScreen(ed.ui, ed.sample.FileName == name ? kRefreshWaveform : kRefreshAll);
}

}  // namespace

void Undo(Editor& ed) { Travel(ed, StepBack, kNothingToUndoText); }

void Redo(Editor& ed) { Travel(ed, StepForward, kNothingToRedoText); }

void ConnectUndoQuestion(Editor& ed) {
  ed.undo.goOnWithoutUndo = [&ed] {
    if (AskYesNo(ed.ui, kCannotUndoText)) return true;
    RefreshScreen(ed.ui, kRefreshWaveform);
    return false;
  };
}

}  // namespace wv
