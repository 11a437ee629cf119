#include "shell/editing.h"

#include <algorithm>

#include "document/page_runs.h"
#include "document/undo_history.h"
#include "shell/editor.h"
#include "ui/input.h"
#include "ui/message_box.h"
#include "ui/status_panel.h"

namespace wv {

namespace {

constexpr const char* kClipboardTooSmallText =
    "Area will be deleted (clipboard too small). Continue anyway? (Y/N)";
constexpr int32_t kEmptinessBytes = 10000;
constexpr int32_t kEmptinessMargin = 16;

struct Span {
  int32_t begin, end;
};

// The marked area cut down to the sample, so a mark set at Pos = Edit Len
// never makes a cut or copy reach past the last byte.
Span AreaInSample(const Editor& ed) {
  if (!AreaMarked(ed.sample)) return {0, 0};
  const int32_t begin = ClampIntoSample(ed.sample, ed.sample.AreaBegin);
  return {begin, std::max(ClampIntoSample(ed.sample, ed.sample.AreaEnd), begin)};
}

// All count bytes are kept; a cut or copy of nothing empties the Clipboard.
void KeepInClipboard(Editor& ed, int32_t begin, int32_t count) {
  CopyOutOfStore(ed.sample, begin, count, ed.clipboard.bytes);
  ed.clipboard.CutLen = count > 0 ? count : kClipboardEmpty;
}

}  // namespace

void MarkBegin(Editor& ed) {
  ed.sample.AreaBegin = ed.view.Pos;
  if (ed.sample.AreaEnd < ed.sample.AreaBegin) ed.sample.AreaEnd = ed.view.Pos;
  KeepMarksInSample(ed.sample);
}

void MarkEnd(Editor& ed) {
  ed.sample.AreaEnd = ed.view.Pos + 1;
  if (!AreaMarked(ed.sample) || ed.sample.AreaBegin > ed.sample.AreaEnd) ed.sample.AreaBegin = ed.view.Pos;
  // With the pointer on the sample's end there is no byte at Pos to take in;
  // a pointer left past the end (clear memory, double speed) marks the end.
  KeepMarksInSample(ed.sample);
}

void SelectAll(Editor& ed) {
  ed.sample.AreaBegin = 0;
  ed.sample.AreaEnd = ed.sample.EditLen;
  RefreshScreen(ed.ui, kRefreshWaveform);
}

void UnmarkArea(Editor& ed) {
  ed.sample.AreaBegin = ed.sample.AreaEnd = -1;
  RefreshScreen(ed.ui, kRefreshWaveform);
}

void CutArea(Editor& ed) {
  const Span area = AreaInSample(ed);
  const int32_t n = area.end - area.begin;
  if (n > ed.clipboard.ClipboardSize) {
    ShowMessage(ed.ui, kClipboardTooSmallText);
    const CommandCode answer = WaitEvent(ed.ui);
    if (answer != 'y' && answer != 'Y') {
      RefreshScreen(ed.ui, kRefreshWaveform);
      return;
    }
  }
  if (!AreaMarked(ed.sample)) return;
  SampleChange change(ed.undo);
  if (!change.Splice(area.begin, n, 0)) return;
  ShowMessage(ed.ui, kPleaseWaitText);
  if (n <= ed.clipboard.ClipboardSize) KeepInClipboard(ed, area.begin, n);
  DeleteBytes(ed.sample, area.begin, area.end);
  ed.view.ViewEnd = std::min(ed.view.ViewEnd, ed.sample.EditLen);
  ed.view.Pos = area.begin;
  ed.sample.AreaBegin = ed.sample.AreaEnd = -1;
  change.Finish();
  RefreshScreen(ed.ui, kRefreshWaveform);
}

void CopyArea(Editor& ed) {
  if (!AreaMarked(ed.sample)) return;
  const Span area = AreaInSample(ed);
  const int32_t n = area.end - area.begin;
  if (n > ed.clipboard.ClipboardSize) return;
  ShowMessage(ed.ui, kPleaseWaitText);
  KeepInClipboard(ed, area.begin, n);
  ed.view.Pos = area.end;
  RefreshScreen(ed.ui, kRefreshWaveform);
}

void PasteClipboard(Editor& ed) {
  if (ed.clipboard.CutLen == kClipboardEmpty) return;
  if (ed.sample.EditFree < ed.clipboard.CutLen) return;
  // A pointer left beyond the end (after clear memory, say) inserts at the
  // end rather than past the store.
  const int32_t at = ClampIntoSample(ed.sample, ed.view.Pos);
  SampleChange change(ed.undo);
  if (!change.Splice(at, 0, ed.clipboard.CutLen)) return;
  ShowMessage(ed.ui, kPleaseWaitText);
  InsertBytes(ed.sample, at, ed.clipboard.bytes, ed.clipboard.CutLen);
  change.Finish();
  RefreshScreen(ed.ui, kRefreshWaveform);
}

void MixClipboard(Editor& ed) {
  if (ed.clipboard.CutLen == kClipboardEmpty) return;
  const int32_t begin = ed.view.Pos;
  const int32_t end = std::min(begin + ed.clipboard.CutLen, ed.sample.StoreCapacity);
  SampleChange change(ed.undo);
  if (!change.Overwrite(begin, end - begin)) return;
  ShowMessage(ed.ui, kPleaseWaitText);
  ForEachPageRun(ed.sample, begin, end, [&](uint8_t* bytes, int32_t n, int32_t offset) {
    const uint8_t* clip = ed.clipboard.bytes + (offset - begin);
    for (int32_t i = 0; i < n; ++i)
      bytes[i] = uint8_t(((int16_t(clip[i]) - 128) >> 1) + ((int16_t(bytes[i]) - 128) >> 1) + 128);
  });
  Lengthen(ed.sample, end);
  change.Finish();
  RefreshScreen(ed.ui, kRefreshWaveform);
}

void ClearMemory(Editor& ed) {
  SampleChange change(ed.undo);
  if (!change.Overwrite(0, ed.sample.StoreCapacity)) return;
  Empty(ed.sample);
  ed.view.ViewEnd = 0;
  ed.view.ViewBegin = 0;
  change.Finish();
  RefreshScreen(ed.ui, kRefreshAll);
}

void PasteEmptiness(Editor& ed) {
  int32_t length = ed.sample.EditLen + kEmptinessBytes;
  if (length > ed.sample.StoreCapacity)
    length = std::max(ed.sample.StoreCapacity - kEmptinessMargin, ed.sample.EditLen);
  SampleChange change(ed.undo);
  if (!change.Overwrite(ed.sample.EditLen, length - ed.sample.EditLen)) return;
  ShowMessage(ed.ui, kPleaseWaitText);
  FillBytes(ed.sample, ed.sample.EditLen, length, kSilence);
  Lengthen(ed.sample, length);
  change.Finish();
  RefreshScreen(ed.ui, kRefreshWaveform);
}

void RemarkEndOfFile(Editor& ed) {
  const int32_t end = std::clamp(ed.view.Pos, int32_t(0), std::max(ed.sample.StoreCapacity, int32_t(0)));
  // No byte is written: only the length (and the marks with it) change.
  SampleChange change(ed.undo);
  change.Overwrite(end, 0);
  if (end >= ed.sample.EditLen) {
    Lengthen(ed.sample, end);
  } else {
    ed.sample.EditLen = end;
    KeepMarksInSample(ed.sample);
  }
  change.Finish();
  RefreshScreen(ed.ui, kRefreshWaveform);
}

}  // namespace wv
