#include "effects/effects.h"

#include <algorithm>

#include "effects/effect_range.h"
#include "shell/editor.h"
#include "store/undo_history.h"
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

// Double speed of an area inside the sample closes the gap it leaves, so
// what follows the area moves; every other effect rewrites bytes in place.
bool RecordEffect(Editor& ed, CommandCode code, EffectRange range) {
  const bool closesGap = code == 'G' && !(range.start <= 0 && range.end >= ed.EditLen);
  if (!closesGap) return RecordOverwrite(ed, range.start, range.end - range.start);
  const int32_t end = std::min(range.end, ed.EditLen);
  const int32_t n = std::max(end - range.start, int32_t(0));
  return RecordSplice(ed, range.start, n, (n + 1) / 2);
}

EffectFunction EffectOf(CommandCode code) {
  const EffectFunction amplitude = AmplitudeEffect(code);
  return amplitude ? amplitude : FilterEffect(code);
}

}  // namespace

void ApplyEffect(Editor& ed, CommandCode code) {
  const bool effectKey = (code >= '!' && code <= '$') || (code >= 'A' && code <= 'Z');
  if (!effectKey) return;
  const EffectRange range = RangeOfEffect(ed);
  const EffectFunction effect = EffectOf(code);
  // A capital letter that names no effect only waits and redraws: it changes
  // nothing, so it records no step and asks nothing.
  if (effect && !RecordEffect(ed, code, range)) return;
  ShowMessage(ed, kPleaseWaitText);
  if (effect) {
    effect(ed, range);
    FinishStep(ed);
  }
  RefreshScreen(ed, kRefreshWaveform);
}

}  // namespace wv
