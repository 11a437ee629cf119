#include "sound/sound_blaster.h"

#include "shell/editor.h"

namespace wv {

void SbSpeakerOn(Editor&) {}
void ShowScope(Editor&) {}
void Digitize(Editor&) {}

}  // namespace wv
