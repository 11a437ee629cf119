#include "ui/status_panel.h"

#include "shell/editor.h"

namespace wv {

void RefreshScreen(Editor& ed, int16_t) { ed.Zoom = (ed.ViewEnd - ed.ViewBegin) / 640 + 1; }

}  // namespace wv
