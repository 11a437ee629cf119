// The file selector dialog: the current directory, a name field and a list
// of drives, subdirectories and matching files, walked with the keyboard or clicked.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wv {

struct Ui;

constexpr int64_t kDriveSize = -1;
constexpr int64_t kDirectorySize = -1234;
constexpr size_t kMaxFileListEntries = 255;
constexpr int16_t kVisibleRows = 14;

struct FileListEntry {
  std::string name;   // "X:" for a drive; the bytes the file system has, shown in code page 437
  int16_t width = 0;  // the name's cells plus size text length
  int64_t size = 0;   // kDriveSize, kDirectorySize or the file's bytes
};

// The dialog's own state, from its opening to its end.
struct FileSelectorState {
  std::string RememberedDirectory;
  std::string NameField;    // the name's own bytes (UTF-8), shown in code page 437
  int16_t nameCursor = -1;  // the cell (character) it stands on; -1: the whole name is selected
  std::vector<FileListEntry> FileList;
  int16_t selection = 0, top = 0;
  int16_t focus = 1;  // 0 or 1 the name field, 2 the list
  bool exitFlag = false;
  int16_t driveCount = 0;
};

// The chosen name, or nothing when the user cancels. Leaves the current
// directory where the dialog ended, so the name is valid relative to it.
std::optional<std::string> SelectFile(Ui& ui, const char* title, bool writing);
// The same on a state the caller keeps, which shows how the dialog ended.
std::optional<std::string> SelectFile(Ui& ui, const char* title, bool writing, FileSelectorState& dialog);

// The list row of an entry, 22 cells in code page 437: the name, blanks and
// the size text ending at the last cell; a name too long for the row is cut
// short of it.
std::string FileListRow(const FileListEntry& entry);

}  // namespace wv
