// What the sound commands work on: the sample they play or record into and
// its history, the screen a run draws on, the play settings, and the
// playback engine and the Sound Blaster's state, which are theirs alone.
#pragma once
#include "document/play_settings.h"
#include "document/sample.h"
#include "document/undo_history.h"
#include "sound/playback_engine.h"
#include "sound/sound_blaster.h"
#include "ui/ui.h"

namespace wv {

struct Player {
  Sample& sample;
  UndoHistory& undo;
  Ui& ui;
  PlaySettings& play;
  PlaybackEngine engine;
  SoundBlasterState soundBlaster;
};

}  // namespace wv
