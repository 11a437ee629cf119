// What the screen's code works with: the machine's screen, keyboard and
// mouse, the screen's own state, the view, and the sample and settings it
// shows.
#pragma once
#include <string>

#include "document/clipboard.h"
#include "document/play_settings.h"
#include "document/sample.h"
#include "machine/machine.h"
#include "ui/menus.h"
#include "ui/mouse_state.h"
#include "ui/screen.h"
#include "ui/view.h"

namespace wv {

struct Ui {
  Machine& machine;
  // Read for the panel and the waveform; drawing maps the store's pages.
  Sample& sample;
  const Clipboard& clipboard;
  const PlaySettings& play;
  View& view;
  ScreenState& screen;
  MouseState& mouse;
  MenuTables& menus;
  // The directory the program started in, where the file dialog's drive
  // change comes back to.
  const std::string& savedDirectory;
};

}  // namespace wv
