// The editor's whole state: the shared values the status panel shows and the
// plain structs of the subsystems, owned by one object over one machine.
#pragma once
#include <cstdint>
#include <string>

#include "document/clipboard.h"
#include "document/play_settings.h"
#include "document/sample.h"
#include "document/undo_history.h"
#include "files/file_parts.h"
#include "machine/machine.h"
#include "sound/player.h"
#include "ui/menus.h"
#include "ui/mouse_state.h"
#include "ui/screen.h"
#include "ui/ui.h"
#include "ui/view.h"

namespace wv {

struct Editor {
  // The store reports to the screen of this editor.
  explicit Editor(Machine& machine);
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  Machine& machine;

  Sample sample{machine.conventionalMemory, machine.expandedMemory};
  Clipboard clipboard;
  PlaySettings play;
  View view;

  // Start-up settings.
  int16_t videoModeChosen = kEgaMode;
  bool emsWanted = false;
  std::string savedDirectory;

  // Main loop.
  bool QuitRequested = false;
  bool firstEvent = false;
  std::string keptWork;  // where the end kept the unsaved work, once it has

  MouseState mouse;
  ScreenState screen;
  MenuTables menus;
  UndoHistory undo{sample, view};
  Ui ui{machine, sample, clipboard, play, view, screen, mouse, menus, savedDirectory};
  Player player{sample, undo, ui, play, {}, {}};
  FileParts files{sample, undo, ui};
};

}  // namespace wv
