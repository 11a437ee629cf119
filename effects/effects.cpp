#include "effects/effects.h"

#include <algorithm>

#include "effects/effect_range.h"
#include "shell/editor.h"
#include "ui/message_box.h"
#include "ui/status_panel.h"

namespace wv {

namespace {

// The end is held inside the store, so no effect writes beyond it.
EffectRange RangeOfEffect(const Editor& ed) {
  const EffectRange range =
      AreaMarked(ed) ? EffectRange{ed.AreaBegin, ed.AreaEnd} : EffectRange{0, ed.EditLen};
  return {range.start, std::min(range.end, ed.StoreCapacity)};
}

}  // namespace

void ApplyEffect(Editor& ed, CommandCode code) {
  const bool effectKey = (code >= '!' && code <= '$') || (code >= 'A' && code <= 'Z');
  if (!effectKey) return;
  const EffectRange range = RangeOfEffect(ed);
  ShowMessage(ed, kPleaseWaitText);
  if (!ApplyAmplitudeEffect(ed, code, range)) ApplyFilterEffect(ed, code, range);
  RefreshScreen(ed, kRefreshWaveform);
}

}  // namespace wv
