#include "store/undo_history.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "shell/editor.h"
#include "store/page_runs.h"

namespace wv {

namespace {

// What a step costs besides its bytes, so that even empty steps are bounded.
constexpr int64_t kStepOverhead = int64_t(sizeof(UndoStep));
constexpr int32_t kSilenceBlock = 64;

EditorValues ValuesOf(const Editor& ed) {
  return {ed.EditLen,   ed.EditFree, ed.ViewBegin, ed.ViewEnd, ed.Zoom,
          ed.AreaBegin, ed.AreaEnd,  ed.Pos,       ed.Speed,   ed.FileName};
}

void PutValues(Editor& ed, const EditorValues& v) {
  ed.EditLen = v.EditLen, ed.EditFree = v.EditFree;
  ed.ViewBegin = v.ViewBegin, ed.ViewEnd = v.ViewEnd, ed.Zoom = v.Zoom;
  ed.AreaBegin = v.AreaBegin, ed.AreaEnd = v.AreaEnd, ed.Pos = v.Pos;
  ed.Speed = v.Speed;
  ed.FileName = v.FileName;
}

// The block is all silence; the loop has no early exit, so it vectorises.
bool Silent(const uint8_t* bytes) {
  uint8_t differs = 0;
  for (int32_t i = 0; i < kSilenceBlock; ++i) differs |= uint8_t(bytes[i] ^ kSilence);
  return !differs;
}

// One past the last byte of [begin, end) that is not silence, or begin:
// the store past a sample is mostly silence, and no step keeps that.
int32_t ContentEnd(Editor& ed, int32_t begin, int32_t end) {
  while (end > begin) {
    const int32_t pageStart = std::max(begin, (end - 1) & ~(kPageBytes - 1));
    int32_t found = -1;
    ForEachPageRun(ed, pageStart, end, [&](uint8_t* bytes, int32_t n, int32_t offset) {
      int32_t i = n;
      while (i >= kSilenceBlock && Silent(bytes + i - kSilenceBlock)) i -= kSilenceBlock;
      while (i > 0 && bytes[i - 1] == kSilence) --i;
      if (i > 0) found = offset + i;
    });
    if (found >= 0) return found;
    end = pageStart;
  }
  return begin;
}

StepBytes CopyOut(Editor& ed, int32_t begin, int32_t end) {
  StepBytes bytes(size_t(std::max(end - begin, 0)));
  ForEachPageRun(ed, begin, end, [&](uint8_t* run, int32_t n, int32_t offset) {
    std::memcpy(bytes.data() + (offset - begin), run, size_t(n));
  });
  return bytes;
}

StepBytes CopyContent(Editor& ed, int32_t begin, int32_t end) {
  return CopyOut(ed, begin, ContentEnd(ed, begin, end));
}

// Writes bytes at begin and silence after them up to end.
void CopyIn(Editor& ed, int32_t begin, int32_t end, const StepBytes& bytes) {
  const int32_t filled = begin + int32_t(bytes.size());
  ForEachPageRun(ed, begin, filled, [&](uint8_t* run, int32_t n, int32_t offset) {
    std::memcpy(run, bytes.data() + (offset - begin), size_t(n));
  });
  ForEachPageRun(ed, filled, end,
                 [](uint8_t* run, int32_t n, int32_t) { std::memset(run, kSilence, size_t(n)); });
}

bool SameContent(Editor& ed, int32_t begin, int32_t end, const StepBytes& bytes) {
  if (ContentEnd(ed, begin, end) - begin != int32_t(bytes.size())) return false;
  bool same = true;
  ForEachPageRun(ed, begin, begin + int32_t(bytes.size()), [&](uint8_t* run, int32_t n, int32_t offset) {
    same = same && std::memcmp(run, bytes.data() + (offset - begin), size_t(n)) == 0;
  });
  return same;
}

// An overwrite trades its run with the store where it stands.
void SwapRun(Editor& ed, UndoStep& step) {
  const int32_t current = ContentEnd(ed, step.at, step.at + step.currentCount) - step.at;
  StepBytes& other = step.otherBytes;
  other.resize(std::max(size_t(current), other.size()), kSilence);
  ForEachPageRun(ed, step.at, step.at + int32_t(other.size()), [&](uint8_t* run, int32_t n, int32_t offset) {
    std::swap_ranges(run, run + n, other.begin() + (offset - step.at));
  });
  other.resize(size_t(current));
  if (other.capacity() > 2 * other.size()) other.shrink_to_fit();
}

// A splice takes its run out, moves what follows, and puts the other run in;
// a sample that grows covers bytes past its end, which the step keeps, and
// one that shrinks gets back the bytes it had there.
void SpliceRun(Editor& ed, UndoStep& step, int32_t length) {
  const int32_t at = step.at, removed = step.currentCount, inserted = step.otherCount;
  const int32_t newLength = length - removed + inserted;
  StepBytes taken = CopyContent(ed, at, at + removed);
  StepBytes covered = newLength > length ? CopyContent(ed, length, newLength) : StepBytes{};
  MoveBlock(ed, at + inserted, at + removed, length - (at + removed));
  CopyIn(ed, at, at + inserted, step.otherBytes);
  if (newLength < length) CopyIn(ed, newLength, length, step.otherBeyond);
  step.otherBytes = std::move(taken);
  step.otherBeyond = std::move(covered);
  std::swap(step.currentCount, step.otherCount);
}

int64_t TotalHeld(const UndoHistory& h) {
  int64_t total = 0;
  for (const UndoStep& s : h.undoSteps) total += s.HeldBytes();
  for (const UndoStep& s : h.redoSteps) total += s.HeldBytes();
  return total;
}

// The oldest steps go first; redo steps only when undo steps alone do not
// make room, the farthest first.
void KeepWithinLimit(UndoHistory& h) {
  h.heldBytes = TotalHeld(h);
  while (h.heldBytes > h.limitBytes && !h.undoSteps.empty()) {
    h.heldBytes -= h.undoSteps.front().HeldBytes();
    h.undoSteps.pop_front();
  }
  while (h.heldBytes > h.limitBytes && !h.redoSteps.empty()) {
    h.heldBytes -= h.redoSteps.front().HeldBytes();
    h.redoSteps.erase(h.redoSteps.begin());
  }
}

void ClearHistory(UndoHistory& h) {
  h.undoSteps.clear();
  h.redoSteps.clear();
  h.heldBytes = 0;
}

bool Fits(const Editor& ed, int64_t stepBytes) { return stepBytes + kStepOverhead <= ed.undo.limitBytes; }

bool GoOnWithoutUndo(Editor& ed) { return !ed.undo.goOnWithoutUndo || ed.undo.goOnWithoutUndo(); }

// Asks before a change that the history cannot hold; true to go on.
bool MayGoOn(Editor& ed, int64_t stepBytes) { return Fits(ed, stepBytes) || GoOnWithoutUndo(ed); }

// Takes the step's copy of the store. Memory that cannot be had for it makes
// the step one too large to keep: the user is asked as for one, and false
// means not to go on.
template <class Copy>
bool CopyForStep(Editor& ed, UndoStep& step, Copy copy) {
  if (!step.recorded) return true;
  try {
    copy();
    return true;
  } catch (const std::bad_alloc&) {
    step.otherBytes = {};
    step.otherBeyond = {};
    step.recorded = false;
    return GoOnWithoutUndo(ed);
  }
}

void Open(Editor& ed, UndoStep step) {
  step.before = ValuesOf(ed);
  step.beforeState = ed.undo.state;
  ed.undo.pending = std::move(step);
  ed.undo.open = true;
}

bool Changed(Editor& ed, const UndoStep& step) {
  if (!step.recorded || step.after.EditLen != step.before.EditLen) return true;
  if (step.currentCount != step.otherCount) return true;
  return !SameContent(ed, step.at, step.at + step.currentCount, step.otherBytes);
}

// The store still holds what the step left, unless something changed the
// sample behind the history's back; then the history is no use.
bool InStep(Editor& ed, const EditorValues& expected) {
  if (ed.EditLen == expected.EditLen) return true;
  ClearHistory(ed.undo);
  return false;
}

void Travel(Editor& ed, UndoStep& step, const EditorValues& from, const EditorValues& to, uint64_t toState) {
  if (step.splice)
    SpliceRun(ed, step, from.EditLen);
  else
    SwapRun(ed, step);
  PutValues(ed, to);
  ed.undo.state = toState;
}

// Takes the newest step of `from` back (or forward again) and makes it the
// newest of `to`. False, the store and both lists as they were, when memory
// cannot give what the step must take out of the store: a step takes its
// copies before it changes any byte.
template <class From, class To>
bool Cross(Editor& ed, From& from, To& to, bool back) {
  UndoStep& step = from.back();
  const size_t had = to.size();
  try {
    to.emplace_back();  // its place first, so that none is wanted once bytes have moved
    if (back)
      Travel(ed, step, step.after, step.before, step.beforeState);
    else
      Travel(ed, step, step.before, step.after, step.afterState);
  } catch (const std::bad_alloc&) {
    if (to.size() > had) to.pop_back();
    return false;
  }
  to.back() = std::move(step);
  from.pop_back();
  KeepWithinLimit(ed.undo);
  return true;
}

}  // namespace

int64_t UndoStep::HeldBytes() const {
  return kStepOverhead + int64_t(otherBytes.capacity() + otherBeyond.capacity() + before.FileName.capacity() +
                                 after.FileName.capacity());
}

bool RecordOverwrite(Editor& ed, int32_t at, int32_t count) {
  at = std::clamp(at, int32_t(0), std::max(ed.StoreCapacity, int32_t(0)));
  const int32_t end = std::clamp(int32_t(std::min<int64_t>(int64_t(at) + count, INT32_MAX)), at,
                                 std::max(ed.StoreCapacity, at));
  const int32_t contentEnd = ContentEnd(ed, at, end);
  if (!MayGoOn(ed, contentEnd - at)) return false;
  UndoStep step;
  step.at = at;
  step.currentCount = step.otherCount = end - at;
  step.recorded = Fits(ed, contentEnd - at);
  if (!CopyForStep(ed, step, [&] { step.otherBytes = CopyOut(ed, at, contentEnd); })) return false;
  Open(ed, std::move(step));
  return true;
}

bool RecordSplice(Editor& ed, int32_t at, int32_t removed, int32_t inserted) {
  const int32_t length = ed.EditLen;
  const int32_t coveredEnd =
      std::min(length + std::max(inserted - removed, 0), std::max(ed.StoreCapacity, length));
  const int64_t stepBytes =
      int64_t(ContentEnd(ed, at, at + removed) - at) + (ContentEnd(ed, length, coveredEnd) - length);
  if (!MayGoOn(ed, stepBytes)) return false;
  UndoStep step;
  step.splice = true;
  step.at = at;
  step.currentCount = inserted;
  step.otherCount = removed;
  step.recorded = Fits(ed, stepBytes);
  if (!CopyForStep(ed, step, [&] {
        step.otherBytes = CopyContent(ed, at, at + removed);
        step.otherBeyond = CopyContent(ed, length, coveredEnd);
      }))
    return false;
  Open(ed, std::move(step));
  return true;
}

void FinishStep(Editor& ed) {
  UndoHistory& h = ed.undo;
  if (!h.open) return;
  h.open = false;
  UndoStep step = std::move(h.pending);
  h.pending = UndoStep{};
  step.after = ValuesOf(ed);
  if (!Changed(ed, step)) return;
  h.state = step.afterState = h.nextState++;
  if (!step.recorded) {
    ClearHistory(h);
    return;
  }
  h.redoSteps.clear();
  h.undoSteps.push_back(std::move(step));
  KeepWithinLimit(h);
}

void AbandonStep(Editor& ed) {
  UndoHistory& h = ed.undo;
  if (!h.open) return;
  h.open = false;
  const UndoStep step = std::move(h.pending);
  h.pending = UndoStep{};
  // A splice's bytes are only ever moved once nothing can stop the command:
  // an open one has changed nothing yet.
  if (!step.recorded || step.splice) return;
  CopyIn(ed, step.at, step.at + step.otherCount, step.otherBytes);
  PutValues(ed, step.before);
}

void ReleaseHistory(Editor& ed) { ClearHistory(ed.undo); }

bool StepBack(Editor& ed) {
  UndoHistory& h = ed.undo;
  if (h.undoSteps.empty() || !InStep(ed, h.undoSteps.back().after)) return false;
  return Cross(ed, h.undoSteps, h.redoSteps, true);
}

bool StepForward(Editor& ed) {
  UndoHistory& h = ed.undo;
  if (h.redoSteps.empty() || !InStep(ed, h.redoSteps.back().before)) return false;
  return Cross(ed, h.redoSteps, h.undoSteps, false);
}

bool SampleChanged(const Editor& ed) { return ed.undo.state != ed.undo.savedState; }

void MarkSampleSaved(Editor& ed) { ed.undo.savedState = ed.undo.state; }

}  // namespace wv
