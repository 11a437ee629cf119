#include "ui/file_selector.h"

#include "shell/editor.h"

namespace wv {

std::optional<std::string> SelectFile(Editor&, const char*, bool) { return std::nullopt; }

}  // namespace wv
