#include "effects/effects.h"

#include <algorithm>

#include "document/undo_history.h"
#include "effects/effect_range.h"
#include "shell/editor.h"
#include "ui/message_box.h"
#include "ui/status_panel.h"

namespace wv {

namespace {

// The end is held inside the store, so no effect writes beyond it.
EffectRange RangeOfEffect(const Editor& ed) {
  const EffectRange range = AreaMarked(ed.sample) ? EffectRange{ed.sample.AreaBegin, ed.sample.AreaEnd}
                                                  : EffectRange{0, ed.sample.EditLen};
  return {range.start, std::min(range.end, ed.sample.StoreCapacity)};
}

// Double speed of an area inside the sample closes the gap it leaves, so
// what follows the area moves; every other effect rewrites bytes in place.
bool RecordEffect(Editor& ed, CommandCode code, EffectRange range) {
  const bool closesGap = code == 'G' && !(range.start <= 0 && range.end >= ed.sample.EditLen);
  if (!closesGap) return RecordOverwrite(ed.undo, range.start, range.end - range.start);
  const int32_t end = std::min(range.end, ed.sample.EditLen);
  const int32_t n = std::max(end - range.start, int32_t(0));
  return RecordSplice(ed.undo, range.start, n, (n + 1) / 2);
}

}  // namespace

void ApplyEffect(Editor& ed, CommandCode code) {
  const bool effectKey = (code >= '!' && code <= '$') || (code >= 'A' && code <= 'Z');
  if (!effectKey) return;
  const EffectRange range = RangeOfEffect(ed);
  if (!RecordEffect(ed, code, range)) return;
  ShowMessage(ed.ui, kPleaseWaitText);
  if (!ApplyAmplitudeEffect(ed, code, range)) ApplyFilterEffect(ed, code, range);
  FinishStep(ed.undo);
  RefreshScreen(ed.ui, kRefreshWaveform);
}

}  // namespace wv
