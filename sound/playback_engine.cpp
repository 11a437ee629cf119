#include "sound/playback_engine.h"

#include "shell/editor.h"
#include "store/sample_store.h"

namespace wv {

// Placeholder engine until the timer and the devices land: the start-up
// call selects its page and leaves the engine marked active, as the real one.
void InstallHandler(Editor& ed, int16_t) { ed.engine.activeFlag = 0; }

void StartOutput(Editor& ed, int16_t page, uint16_t offset, uint16_t, int32_t length, int16_t mode) {
  PlaybackEngine& e = ed.engine;
  e.mode = mode;
  e.remaining = e.passLength = length;
  e.restartPage = e.curPage = page;
  e.restartOffset = e.curOffset = offset;
  SelectPage(ed, page);
  e.activeFlag = 1;
  e.armedFlag = 1;
}

int32_t PlayPosition(Editor&) { return -1; }

void RemoveHandler(Editor& ed) { ed.engine.activeFlag = 0; }

}  // namespace wv
