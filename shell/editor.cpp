#include "shell/editor.h"

#include "ui/page_indicator.h"

namespace wv {

Editor::Editor(Machine& machine) : machine(machine) { ConnectPageIndicator(*this); }

}  // namespace wv
