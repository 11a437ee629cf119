// The editor's whole state: the shared values the status panel shows and the
// plain structs of the subsystems, owned by one object over one machine.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

#include "machine/machine.h"
#include "sound/play_commands.h"
#include "sound/playback_engine.h"
#include "sound/sound_blaster.h"
#include "document/sample_store.h"
#include "document/undo_history.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace wv {

struct MouseState {
  bool present = false;
  int16_t x = 0, y = 0, buttons = 0;
  int16_t previousX = 0, previousY = 0, previousButtons = 0;
  int32_t DragAnchor = 0;
};

struct Editor {
  // The store reports to the screen of this editor.
  explicit Editor(Machine& machine);
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  Machine& machine;

  // Shared values, named by their panel labels.
  int32_t EditLen = 0;
  int32_t EditFree = 0;
  int32_t StoreCapacity = 0;
  int32_t ViewBegin = 0;
  int32_t ViewEnd = 0;
  int32_t Zoom = 0;
  int32_t AreaBegin = 0;
  int32_t AreaEnd = 0;
  int32_t Pos = 0;
  int32_t CutLen = 0;
  int32_t ClipboardSize = 0;
  uint16_t Speed = 0;
  int16_t Loop = 0;
  OutputDeviceCode OutputDevice = kDeviceCovox;
  bool EnvelopeView = true;
  std::string FileName;

  // Start-up settings.
  int16_t videoModeChosen = kEgaMode;
  bool emsWanted = false;
  std::string savedDirectory;
  uint8_t* Clipboard = nullptr;  // ClipboardSize + 16 bytes
  bool ditherWanted = false;     // --dither: TPDF dither when sound files are converted to bytes

  // Main loop.
  bool QuitRequested = false;
  bool firstEvent = false;

  SampleStore store;
  PlaybackEngine engine;
  SoundBlasterState soundBlaster;
  MouseState mouse;
  ScreenState screen;
  MenuTables menus;
  UndoHistory undo;
};

// Rules of the shared values that every subsystem keeps.

inline bool AreaMarked(const Editor& ed) { return ed.AreaBegin != -1; }

// An offset kept inside the sample: 0 up to Edit Len, its end included.
inline int32_t ClampIntoSample(const Editor& ed, int32_t offset) {
  return std::clamp(offset, int32_t(0), std::max(ed.EditLen, int32_t(0)));
}

// Brings marks that lie past the end of a shortened sample back inside it,
// so that a later cut never computes a length below 0.
void KeepMarksInSample(Editor& ed);

}  // namespace wv
