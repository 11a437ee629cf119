#include "shell/editing.h"

#include <algorithm>

#include "shell/editor.h"
#include "document/page_runs.h"
#include "document/undo_history.h"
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
  if (!AreaMarked(ed)) return {0, 0};
  const int32_t begin = ClampIntoSample(ed, ed.AreaBegin);
  return {begin, std::max(ClampIntoSample(ed, ed.AreaEnd), begin)};
}

// Bytes added at the end come out of the room counter, so Edit Len + Edit
// Free never exceeds the store; the counter is not driven below 0.
void LengthenSample(Editor& ed, int32_t length) {
  if (length <= ed.EditLen) return;
  const int32_t added = length - ed.EditLen;
  ed.EditFree = std::min(ed.EditFree, std::max(ed.EditFree - added, int32_t(0)));
  ed.EditLen = length;
}

// All count bytes are kept; a cut or copy of nothing empties the Clipboard.
void KeepInClipboard(Editor& ed, int32_t begin, int32_t count) {
  CopyOutOfStore(ed, begin, count, ed.Clipboard);
  ed.CutLen = count > 0 ? count : kClipboardEmpty;
}

}  // namespace

void MarkBegin(Editor& ed) {
  ed.AreaBegin = ed.Pos;
  if (ed.AreaEnd < ed.AreaBegin) ed.AreaEnd = ed.Pos;
  KeepMarksInSample(ed);
}

void MarkEnd(Editor& ed) {
  ed.AreaEnd = ed.Pos + 1;
  if (!AreaMarked(ed) || ed.AreaBegin > ed.AreaEnd) ed.AreaBegin = ed.Pos;
  // With the pointer on the sample's end there is no byte at Pos to take in;
  // a pointer left past the end (clear memory, double speed) marks the end.
  KeepMarksInSample(ed);
}

void SelectAll(Editor& ed) {
  ed.AreaBegin = 0;
  ed.AreaEnd = ed.EditLen;
  RefreshScreen(ed, kRefreshWaveform);
}

void UnmarkArea(Editor& ed) {
  ed.AreaBegin = ed.AreaEnd = -1;
  RefreshScreen(ed, kRefreshWaveform);
}

void CutArea(Editor& ed) {
  const Span area = AreaInSample(ed);
  const int32_t n = area.end - area.begin;
  if (n > ed.ClipboardSize) {
    ShowMessage(ed, kClipboardTooSmallText);
    const CommandCode answer = WaitEvent(ed);
    if (answer != 'y' && answer != 'Y') {
      RefreshScreen(ed, kRefreshWaveform);
      return;
    }
  }
  if (!AreaMarked(ed)) return;
  if (!RecordSplice(ed, area.begin, n, 0)) return;
  ShowMessage(ed, kPleaseWaitText);
  if (n <= ed.ClipboardSize) KeepInClipboard(ed, area.begin, n);
  DeleteBytes(ed, area.begin, area.end);
  ed.Pos = area.begin;
  ed.AreaBegin = ed.AreaEnd = -1;
  FinishStep(ed);
  RefreshScreen(ed, kRefreshWaveform);
}

void CopyArea(Editor& ed) {
  if (!AreaMarked(ed)) return;
  const Span area = AreaInSample(ed);
  const int32_t n = area.end - area.begin;
  if (n > ed.ClipboardSize) return;
  ShowMessage(ed, kPleaseWaitText);
  KeepInClipboard(ed, area.begin, n);
  ed.Pos = area.end;
  RefreshScreen(ed, kRefreshWaveform);
}

void PasteClipboard(Editor& ed) {
  if (ed.CutLen == kClipboardEmpty) return;
  if (ed.EditFree < ed.CutLen) return;
  // A pointer left beyond the end (after clear memory, say) inserts at the
  // end rather than past the store.
  const int32_t at = ClampIntoSample(ed, ed.Pos);
  if (!RecordSplice(ed, at, 0, ed.CutLen)) return;
  ShowMessage(ed, kPleaseWaitText);
  MoveBlock(ed, at + ed.CutLen, at, ed.EditLen - at);
  CopyIntoStore(ed, at, ed.CutLen, ed.Clipboard);
  ed.EditLen += ed.CutLen;
  ed.EditFree -= ed.CutLen;
  FinishStep(ed);
  RefreshScreen(ed, kRefreshWaveform);
}

void MixClipboard(Editor& ed) {
  if (ed.CutLen == kClipboardEmpty) return;
  const int32_t begin = ed.Pos;
  const int32_t end = std::min(begin + ed.CutLen, ed.StoreCapacity);
  if (!RecordOverwrite(ed, begin, end - begin)) return;
  ShowMessage(ed, kPleaseWaitText);
  ForEachPageRun(ed, begin, end, [&](uint8_t* bytes, int32_t n, int32_t offset) {
    const uint8_t* clip = ed.Clipboard + (offset - begin);
    for (int32_t i = 0; i < n; ++i)
      bytes[i] = uint8_t(((int16_t(clip[i]) - 128) >> 1) + ((int16_t(bytes[i]) - 128) >> 1) + 128);
  });
  LengthenSample(ed, end);
  FinishStep(ed);
  RefreshScreen(ed, kRefreshWaveform);
}

void ClearMemory(Editor& ed) {
  if (!RecordOverwrite(ed, 0, ed.StoreCapacity)) return;
  ed.EditLen = 0;
  ed.ViewEnd = 0;
  ed.ViewBegin = 0;
  ed.AreaEnd = ed.AreaBegin = -1;
  ed.EditFree = ed.StoreCapacity;
  FillSilence(ed);
  FinishStep(ed);
  RefreshScreen(ed, kRefreshAll);
}

void PasteEmptiness(Editor& ed) {
  int32_t length = ed.EditLen + kEmptinessBytes;
  if (length > ed.StoreCapacity) length = std::max(ed.StoreCapacity - kEmptinessMargin, ed.EditLen);
  if (!RecordOverwrite(ed, ed.EditLen, length - ed.EditLen)) return;
  ShowMessage(ed, kPleaseWaitText);
  FillBytes(ed, ed.EditLen, length, kSilence);
  LengthenSample(ed, length);
  FinishStep(ed);
  RefreshScreen(ed, kRefreshWaveform);
}

void RemarkEndOfFile(Editor& ed) {
  const int32_t end = std::clamp(ed.Pos, int32_t(0), std::max(ed.StoreCapacity, int32_t(0)));
  // No byte is written: only the length (and the marks with it) change.
  RecordOverwrite(ed, end, 0);
  if (end >= ed.EditLen) {
    LengthenSample(ed, end);
  } else {
    ed.EditLen = end;
    KeepMarksInSample(ed);
  }
  FinishStep(ed);
  RefreshScreen(ed, kRefreshWaveform);
}

}  // namespace wv
