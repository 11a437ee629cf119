// The file selector dialog.
#pragma once
#include <optional>
#include <string>

namespace wv {

struct Editor;

struct FileSelectorState {
  std::string RememberedDirectory;
};

// The chosen name, or nothing when the user cancels.
std::optional<std::string> SelectFile(Editor& ed, const char* title, bool writing);

}  // namespace wv
