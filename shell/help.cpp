#include "shell/help.h"

#include "shell/editor.h"

namespace wv {

void ShowHelp(Editor&) {}

}  // namespace wv
