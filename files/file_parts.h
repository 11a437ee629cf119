// What the file commands work on: the sample and its history, the screen
// for their dialogs and messages, how sound files become bytes, and the
// guard against a second editor of the same file.
#pragma once
#include "document/sample.h"
#include "document/undo_history.h"
#include "files/file_guard.h"
#include "ui/ui.h"

namespace wv {

struct FileParts {
  Sample& sample;
  UndoHistory& undo;
  Ui& ui;
  bool ditherWanted = false;  // --dither: TPDF dither when sound files are converted to bytes
  FileGuard guard{};
};

}  // namespace wv
