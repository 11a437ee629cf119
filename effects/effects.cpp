#include "effects/effects.h"

#include <algorithm>
#include <initializer_list>

#include "document/undo_history.h"
#include "effects/effect_range.h"
#include "ui/message_box.h"
#include "ui/status_panel.h"
#include "ui/ui.h"

namespace wv {

namespace {

// Double speed of an area inside the sample closes the gap it leaves, so
// what follows the area moves; every other effect rewrites bytes in place.
bool RecordEffect(Sample& sample, SampleChange& change, CommandCode code, EffectRange range) {
  const bool closesGap = code == 'G' && !(range.start <= 0 && range.end >= sample.EditLen);
  if (!closesGap) return change.Overwrite(range.start, range.end - range.start);
  const int32_t end = std::min(range.end, sample.EditLen);
  const int32_t n = std::max(end - range.start, int32_t(0));
  return change.Splice(range.start, n, (n + 1) / 2);
}

EffectFunction EffectOf(CommandCode code) {
  for (const auto effectOfFile : {AmplitudeEffect, FilterEffect, PositionEffect})
    if (const EffectFunction effect = effectOfFile(code)) return effect;
  return nullptr;
}

}  // namespace

void ApplyEffect(Sample& sample, UndoHistory& undo, Ui& ui, CommandCode code) {
  const EffectFunction effect = EffectOf(code);
  // A capital letter that names no effect only waits and redraws: it changes
  // nothing, so it records no step and asks nothing.
  if (!effect && !(code >= 'A' && code <= 'Z')) return;
  const EffectRange range = RangeOfEffect(sample);
  SampleChange change(undo);
  if (effect && !RecordEffect(sample, change, code, range)) return;
  ShowMessage(ui, kPleaseWaitText);
  if (effect) {
    effect(sample, ui, range);
    change.Finish();
  }
  RefreshScreen(ui, kRefreshWaveform);
}

}  // namespace wv
