#include "ui/file_selector.h"

#include <algorithm>
#include <cctype>

#include "host/utf8.h"
#include "machine/code_page_437.h"
#include "ui/input.h"
#include "ui/line_editor.h"
#include "ui/message_box.h"
#include "ui/ui.h"

namespace wv {

namespace {

constexpr const char* kOverwriteQuestion = "Write over existing file (Y/N)?";
constexpr const char* kAllFiles = "*.*";
constexpr int16_t kLineColumn = 26;  // directory line, name field and list
constexpr int16_t kTitleRow = 4;
constexpr int16_t kDirectoryRow = 6;
constexpr int16_t kNameRow = 8;
constexpr int16_t kListRow = 10;
constexpr int16_t kLineWidth = 30;
constexpr int16_t kRowWidth = 22;
constexpr int16_t kListLastColumn = 47, kNameLastColumn = 56;
constexpr int kCellPixels = 8;  // text cells are 8 by 8 pixels
constexpr int16_t kScrollBarColumn = 50;
constexpr int kThumbLeft = 400, kThumbRight = 408, kThumbTop = 80, kThumbTravel = 112;
constexpr size_t kMostWidth = 32767;                                  // what an entry's width field holds
constexpr const char* kBlankLine = "                              ";  // kLineWidth blanks

std::string SizeText(int64_t size) {
  if (size == kDriveSize) return "  ";
  if (size == kDirectorySize) return "<DIR>";
  return std::to_string(size);
}

// DOS drive numbers count from 1 = A; a name without a drive letter gives
// no drive the system knows.
int DriveNumber(const std::string& name) { return name.empty() ? 0 : std::toupper(uint8_t(name[0])) - 64; }

bool NamesDrive(const std::string& name) { return name.size() >= 2 && name[1] == ':'; }

bool EndsWithSeparator(const std::string& name) {
  return !name.empty() && (name.back() == '\\' || name.back() == '/');
}

std::string DirectoryPartOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

// A name typed whole finds its file even when listings hide it, so an
// existing dot-file is never taken for a new one.
uint8_t LookupAttributes(const std::string& name) {
  return kAttributeDirectory | kAttributeArchive | (HasWildcard(name) ? 0 : kAttributeHidden);
}

void ResetName(FileSelectorState& dialog) {
  dialog.NameField = kAllFiles;
  dialog.nameCursor = -1;
}

void SelectDriveOf(Ui& ui, FileSelectorState& dialog, const std::string& name) {
  dialog.driveCount = int16_t(ui.machine.dos.SelectDrive(DriveNumber(name)) - 1);
}

void DrawFrame(Ui& ui, const char* title) {
  DrawBox(ui, 25, 3, 57, 24, true);
  DrawBox(ui, 26, kTitleRow, 56, kTitleRow, true);
  DrawBox(ui, 26, kDirectoryRow, 56, kDirectoryRow, true);
  DrawBox(ui, 26, kNameRow, 56, kNameRow, false);
  DrawBox(ui, 26, kListRow, 47, kListRow + kVisibleRows - 1, false);
  DrawBox(ui, kScrollBarColumn, kListRow, kScrollBarColumn, kListRow + kVisibleRows - 1, true);
  PutStringAt(ui, kLineColumn, kTitleRow, title, TextNormal);
}

void BuildFileList(Ui& ui, FileSelectorState& dialog) {
  DosServices& dos = ui.machine.dos;
  dialog.FileList.clear();
  const auto add = [&](const std::string& name, int64_t size) {
    const size_t width = ShownInCp437(name).size() + SizeText(size).size();
    if (dialog.FileList.size() < kMaxFileListEntries)
      dialog.FileList.push_back({name, int16_t(std::min<size_t>(width, kMostWidth)), size});
  };
  for (int16_t d = 0; d < dialog.driveCount; ++d) add(std::string(1, char('A' + d)) + ":", kDriveSize);
  DirectorySearch search;
  for (int found = dos.FindFirst(kAllFiles, kAttributeDirectory, search); found == 0;
       found = dos.FindNext(search))
    if (search.found.attributes & kAttributeDirectory) add(search.found.name, kDirectorySize);
  for (int found = dos.FindFirst(dialog.NameField, 0, search); found == 0; found = dos.FindNext(search))
    add(search.found.name, search.found.size);
}

void DrawScrollBar(Ui& ui, const FileSelectorState& dialog) {
  const int k = int(dialog.FileList.size());
  int top = 0, bottom = kThumbTravel;
  if (k > kVisibleRows) {
    top = kThumbTravel * dialog.top / k;
    bottom = kThumbTravel * (dialog.top + kVisibleRows) / k;
  }
  DrawBox(ui, kScrollBarColumn, kListRow, kScrollBarColumn, kListRow + kVisibleRows - 1, true);
  GraphicsLibrary& g = ui.machine.graphics;
  g.SetColor(kBlue);
  g.FilledRectangle(kThumbLeft, kThumbTop + top, kThumbRight, kThumbTop + bottom);
}

void DrawRows(Ui& ui, const FileSelectorState& dialog, bool highlightSelection) {
  for (int16_t i = 0; i < kVisibleRows && dialog.top + i < int(dialog.FileList.size()); ++i) {
    const int16_t index = int16_t(dialog.top + i);
    const bool selected = highlightSelection && index == dialog.selection;
    PutStringAt(ui, kLineColumn, int16_t(kListRow + i), FileListRow(dialog.FileList[size_t(index)]).c_str(),
                selected ? TextNormal : TextInverse);
  }
}

void DrawPass(Ui& ui, const FileSelectorState& dialog) {
  DrawBox(ui, 26, kDirectoryRow, 56, kDirectoryRow, true);
  DrawBox(ui, 26, kNameRow, 56, kNameRow, false);
  DrawBox(ui, 26, kListRow, 47, kListRow + kVisibleRows - 1, false);
  PutStringAt(ui, kLineColumn, kDirectoryRow, kBlankLine, TextNormal);
  ui.screen.cursor = {kLineColumn, kDirectoryRow};
  PutStringN(ui, kLineWidth, ShownInCp437(dialog.RememberedDirectory).c_str(), TextNormal);
  PutStringAt(ui, kLineColumn, kNameRow, kBlankLine, TextInverse);
  ui.screen.cursor = {kLineColumn, kNameRow};
  PutStringN(ui, kLineWidth, ShownInCp437(dialog.NameField).c_str(), TextInverse);
  DrawScrollBar(ui, dialog);
  DrawRows(ui, dialog, false);
}

// The pointer shows while the dialog waits for the user, so the list can be
// clicked; the dialog draws with it hidden.
CommandCode WaitWithPointer(Ui& ui) {
  if (ui.mouse.present) ui.machine.mouse.ShowPointer();
  const CommandCode code = WaitEvent(ui);
  if (ui.mouse.present) ui.machine.mouse.HidePointer();
  return code;
}

bool LeftPress(const Ui& ui) { return ui.mouse.buttons == 1 && ui.mouse.previousButtons == 0; }

bool MouseInCells(const Ui& ui, int16_t firstColumn, int16_t lastColumn, int16_t firstRow, int16_t lastRow) {
  const int column = ui.mouse.x / kCellPixels, row = ui.mouse.y / kCellPixels;
  return column >= firstColumn && column <= lastColumn && row >= firstRow && row <= lastRow;
}

bool MouseOnNameField(const Ui& ui) {
  return MouseInCells(ui, kLineColumn, kNameLastColumn, kNameRow, kNameRow);
}

// The index of the list entry under the mouse, or -1 for none.
int EntryUnderMouse(const Ui& ui, const FileSelectorState& dialog) {
  if (!MouseInCells(ui, kLineColumn, kListLastColumn, kListRow, kListRow + kVisibleRows - 1)) return -1;
  const int index = dialog.top + ui.mouse.y / kCellPixels - kListRow;
  return index < int(dialog.FileList.size()) ? index : -1;
}

// A name longer than the field scrolls so that the cursor stays in view.
// The field shows one cell a character; the cursor counts cells.
void DrawNameField(Ui& ui, const FileSelectorState& dialog) {
  const std::string name = ShownInCp437(dialog.NameField);
  const size_t first = dialog.nameCursor >= kLineWidth ? size_t(dialog.nameCursor - kLineWidth + 1) : 0;
  const std::string shown = name.substr(std::min(first, name.size()));
  PutStringAt(ui, kLineColumn, kNameRow, kBlankLine, TextInverse);
  ui.screen.cursor = {kLineColumn, kNameRow};
  PutStringN(ui, kLineWidth, shown.c_str(), dialog.nameCursor == -1 ? TextNormal : TextInverse);
  if (dialog.nameCursor == -1) return;
  const size_t at = size_t(dialog.nameCursor);
  ui.screen.cursor = {int16_t(kLineColumn + at - first), kNameRow};
  PutChar(ui, at < name.size() ? uint8_t(name[at]) : uint8_t(' '), TextNormal);
}

// One key on the name: each character a cell, a typed code going in as its
// character's UTF-8, so what cannot be shown keeps its bytes.
void EditNameCells(std::string& name, int16_t& cursor, CommandCode code) {
  std::vector<std::string> cells = Utf8Characters(name);
  size_t at = size_t(cursor);
  EditCells(cells, at, code, kNoLengthLimit, Cp437ToUtf8);
  cursor = int16_t(at);
  name.clear();
  for (const std::string& cell : cells) name += cell;
}

// True when a click chose a list entry: the list takes over in this pass.
bool EditName(Ui& ui, FileSelectorState& dialog) {
  std::string& name = dialog.NameField;
  for (;;) {
    DrawNameField(ui, dialog);
    const CommandCode code = WaitWithPointer(ui);
    int16_t& p = dialog.nameCursor;
    if (code == kMouseEvent) {
      // The mouse is no key: anything but a click on an entry leaves the name as it is.
      const int entry = LeftPress(ui) ? EntryUnderMouse(ui, dialog) : -1;
      if (entry < 0) continue;
      dialog.focus = 2;
      dialog.selection = int16_t(entry);
      return true;
    }
    if (code == kKeyEsc) {
      dialog.exitFlag = true;
      return false;
    }
    if (code == kKeyEnter) return false;
    if (code == kKeyUp || code == kKeyPgUp || code == kKeyDown || code == kKeyPgDn) {
      dialog.focus = 2;
      return false;
    }
    if (code == kKeyTab) {
      dialog.focus = int16_t((dialog.focus + 1) % 3);
      return false;
    }
    if (p == -1) {
      // The whole name is selected: a typed character replaces it, END
      // goes behind it, any other key just ends the selection.
      if (!IsTypedCharacter(code)) {
        p = code == kKeyEnd ? int16_t(Utf8Characters(name).size()) : 0;
        continue;
      }
      name.clear();
      p = 0;
    }
    EditNameCells(name, p, code);
  }
}

void WalkList(Ui& ui, FileSelectorState& dialog) {
  const int16_t k = int16_t(dialog.FileList.size());
  int16_t& s = dialog.selection;
  for (;;) {
    DrawScrollBar(ui, dialog);
    DrawRows(ui, dialog, true);
    const CommandCode code = WaitWithPointer(ui);
    if (code == kMouseEvent && LeftPress(ui)) {
      // A click selects an entry; a click on the selected one (the second
      // of a double click) opens it as ENTER does, one on the name field
      // goes there as TAB does.
      const int entry = EntryUnderMouse(ui, dialog);
      if (entry >= 0 && entry == s) {
        dialog.NameField = dialog.FileList[size_t(s)].name;
        return;
      }
      if (entry >= 0) s = int16_t(entry);
      if (MouseOnNameField(ui)) {
        dialog.focus = 0;
        return;
      }
    } else if (code == kKeyEsc) {
      dialog.exitFlag = true;
      return;
    } else if (code == kKeyEnter) {
      if (k > 0) dialog.NameField = dialog.FileList[size_t(s)].name;
      return;
    } else if (code == kKeyTab) {
      dialog.focus = 0;
      return;
    } else if (code == kKeyUp) {
      --s;
    } else if (code == kKeyDown) {
      ++s;
    } else if (code == kKeyPgUp) {
      s = int16_t(s - (kVisibleRows - 1));
    } else if (code == kKeyPgDn) {
      s = int16_t(s + (kVisibleRows - 1));
    } else if (code == kKeyHome) {
      s = 0;
    } else if (code == kKeyEnd) {
      s = int16_t(k - 1);
    }
    s = std::clamp<int16_t>(s, 0, std::max<int16_t>(int16_t(k - 1), 0));
    if (s < dialog.top) dialog.top = s;
    if (s > dialog.top + kVisibleRows - 1) dialog.top = int16_t(s - (kVisibleRows - 1));
  }
}

// In writing mode a name that finds nothing is a new file. A drive or a name
// ending in a separator never is: they move the dialog instead.
bool IsNewFileName(Ui& ui, const std::string& name) {
  if (HasWildcard(name) || NamesDrive(name) || EndsWithSeparator(name)) return false;
  DirectorySearch search;
  return ui.machine.dos.FindFirst(name, LookupAttributes(name) | kAttributeSystem, search) != 0;
}

}  // namespace

std::string FileListRow(const FileListEntry& entry) {
  const std::string size = SizeText(entry.size);
  std::string name = ShownInCp437(entry.name);
  if (entry.width > kRowWidth) name.resize(std::max<size_t>(kRowWidth - size.size(), 1) - 1);
  return name + std::string(kRowWidth - name.size() - size.size(), ' ') + size;
}

std::optional<std::string> SelectFile(Ui& ui, const char* title, bool writing) {
  FileSelectorState dialog;
  return SelectFile(ui, title, writing, dialog);
}

std::optional<std::string> SelectFile(Ui& ui, const char* title, bool writing, FileSelectorState& dialog) {
  DosServices& dos = ui.machine.dos;
  MouseHidden hidden(ui);
  DrawFrame(ui, title);
  ResetName(dialog);
  EnterDialog(ui);
  dialog.RememberedDirectory = dos.GetCurrentDirectory();
  if (NamesDrive(dialog.RememberedDirectory))
    dialog.RememberedDirectory[0] = char(std::toupper(uint8_t(dialog.RememberedDirectory[0])));
  SelectDriveOf(ui, dialog, dialog.RememberedDirectory);
  dialog.focus = 1;
  dialog.exitFlag = false;
  bool firstPass = true;
  for (;;) {
    dialog.selection = dialog.top = 0;
    if (writing) {
      if (firstPass) {
        dos.ChangeDirectory(ui.savedDirectory);
        SelectDriveOf(ui, dialog, ui.savedDirectory);
        ResetName(dialog);
      } else if (IsNewFileName(ui, dialog.NameField)) {
        return dialog.NameField;
      }
    }
    firstPass = false;
    if (NamesDrive(dialog.NameField)) {
      SelectDriveOf(ui, dialog, dialog.NameField);
      ResetName(dialog);
    }
    if (EndsWithSeparator(dialog.NameField)) {
      dos.ChangeDirectory(kRootDirectory);
      dialog.RememberedDirectory = std::string(kRootDirectory);
      ResetName(dialog);
    }
    DirectorySearch search;
    if (dos.FindFirst(dialog.NameField, LookupAttributes(dialog.NameField), search) == 0 &&
        search.matches.size() == 1) {
      // The entry found, not the pattern that found it, is the name.
      const std::string found = DirectoryPartOf(dialog.NameField) + search.found.name;
      if (search.found.attributes & kAttributeDirectory) {
        dialog.RememberedDirectory = found;
        ResetName(dialog);
      } else if (!writing) {
        return found;
      } else {
        if (AskYesNo(ui, kOverwriteQuestion)) return found;
        return std::nullopt;
      }
    }
    dos.ChangeDirectory(dialog.RememberedDirectory);
    dialog.RememberedDirectory = dos.GetCurrentDirectory();
    BuildFileList(ui, dialog);
    if (dialog.focus == 0) dialog.focus = 1;
    DrawPass(ui, dialog);
    if (dialog.focus == 2 || EditName(ui, dialog)) WalkList(ui, dialog);
    if (dialog.exitFlag) return std::nullopt;
  }
}

}  // namespace wv
