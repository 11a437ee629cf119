#include "document/undo_history.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "document/page_runs.h"
#include "document/sample.h"

namespace wv {

namespace {

// What a step costs besides its bytes, so that even empty steps are bounded.
constexpr int64_t kStepOverhead = int64_t(sizeof(UndoStep));
constexpr int32_t kSilenceBlock = 64;

// The block is all silence; the loop has no early exit, so it vectorises.
bool Silent(const uint8_t* bytes) {
  uint8_t differs = 0;
  for (int32_t i = 0; i < kSilenceBlock; ++i) differs |= uint8_t(bytes[i] ^ kSilence);
  return !differs;
}

// One past the last byte of [begin, end) that is not silence, or begin:
// the store past a sample is mostly silence, and no step keeps that.
int32_t ContentEnd(Sample& sample, int32_t begin, int32_t end) {
  while (end > begin) {
    const int32_t pageStart = std::max(begin, (end - 1) & ~(kPageBytes - 1));
    int32_t found = -1;
    ForEachPageRun(sample, pageStart, end, [&](uint8_t* bytes, int32_t n, int32_t offset) {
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

StepBytes CopyOut(UndoHistory& undo, int32_t begin, int32_t end) {
  StepBytes bytes(size_t(std::max(end - begin, 0)), StepAllocator<uint8_t>(&undo.pool));
  ForEachPageRun(undo.sample, begin, end, [&](uint8_t* run, int32_t n, int32_t offset) {
    std::memcpy(bytes.data() + (offset - begin), run, size_t(n));
  });
  return bytes;
}

StepBytes CopyContent(UndoHistory& undo, int32_t begin, int32_t end) {
  return CopyOut(undo, begin, ContentEnd(undo.sample, begin, end));
}

// Writes bytes at begin and silence after them up to end.
void CopyIn(Sample& sample, int32_t begin, int32_t end, const StepBytes& bytes) {
  const int32_t filled = begin + int32_t(bytes.size());
  ForEachPageRun(sample, begin, filled, [&](uint8_t* run, int32_t n, int32_t offset) {
    std::memcpy(run, bytes.data() + (offset - begin), size_t(n));
  });
  ForEachPageRun(sample, filled, end,
                 [](uint8_t* run, int32_t n, int32_t) { std::memset(run, kSilence, size_t(n)); });
}

bool SameContent(Sample& sample, int32_t begin, int32_t end, const StepBytes& bytes) {
  if (ContentEnd(sample, begin, end) - begin != int32_t(bytes.size())) return false;
  bool same = true;
  ForEachPageRun(sample, begin, begin + int32_t(bytes.size()), [&](uint8_t* run, int32_t n, int32_t offset) {
    same = same && std::memcmp(run, bytes.data() + (offset - begin), size_t(n)) == 0;
  });
  return same;
}

// An overwrite trades its run with the store where it stands.
void SwapRun(UndoHistory& undo, UndoStep& step) {
  const int32_t current = ContentEnd(undo.sample, step.at, step.at + step.currentCount) - step.at;
  StepBytes& other = step.otherBytes;
  other.resize(std::max(size_t(current), other.size()), kSilence);
  ForEachPageRun(undo.sample, step.at, step.at + int32_t(other.size()),
                 [&](uint8_t* run, int32_t n, int32_t offset) {
                   std::swap_ranges(run, run + n, other.begin() + (offset - step.at));
                 });
  other.resize(size_t(current));
  if (other.capacity() > 2 * other.size()) other.shrink_to_fit();
}

// A splice takes its run out, moves what follows, and puts the other run in;
// a sample that grows covers bytes past its end, which the step keeps, and
// one that shrinks gets back the bytes it had there.
void SpliceRun(UndoHistory& undo, UndoStep& step, int32_t length) {
  const int32_t at = step.at, removed = step.currentCount, inserted = step.otherCount;
  const int32_t newLength = length - removed + inserted;
  StepBytes taken = CopyContent(undo, at, at + removed);
  StepBytes covered = newLength > length ? CopyContent(undo, length, newLength) : StepBytes{};
  MoveBlock(undo.sample, at + inserted, at + removed, length - (at + removed));
  CopyIn(undo.sample, at, at + inserted, step.otherBytes);
  if (newLength < length) CopyIn(undo.sample, newLength, length, step.otherBeyond);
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

bool Fits(const UndoHistory& undo, int64_t stepBytes) { return stepBytes + kStepOverhead <= undo.limitBytes; }

// A bound of 0 is the user's choice of no history: nothing is lost that was
// wanted, so nothing is asked.
bool GoOnWithoutUndo(UndoHistory& undo) {
  return undo.limitBytes == 0 || !undo.goOnWithoutUndo || undo.goOnWithoutUndo();
}

// Asks before a change that the history cannot hold; true to go on.
bool MayGoOn(UndoHistory& undo, int64_t stepBytes) { return Fits(undo, stepBytes) || GoOnWithoutUndo(undo); }

// Takes the step's copy of the store. Memory that cannot be had for it makes
// the step one too large to keep: the user is asked as for one, and false
// means not to go on.
template <class Copy>
bool CopyForStep(UndoHistory& undo, UndoStep& step, Copy copy) {
  if (!step.recorded) return true;
  try {
    copy();
    return true;
  } catch (const std::bad_alloc&) {
    step.otherBytes = {};
    step.otherBeyond = {};
    step.recorded = false;
    return GoOnWithoutUndo(undo);
  }
}

void Open(UndoHistory& undo, UndoStep step) {
  if (undo.journal) undo.journal->BeforeChange();
  step.before = CurrentValues(undo);
  step.beforeState = undo.state;
  undo.pending = std::move(step);
  undo.open = true;
}

bool Changed(UndoHistory& undo, const UndoStep& step) {
  if (!step.recorded || step.after.EditLen != step.before.EditLen) return true;
  if (step.currentCount != step.otherCount) return true;
  return !SameContent(undo.sample, step.at, step.at + step.currentCount, step.otherBytes);
}

// The store still holds what the step left, unless something changed the
// sample behind the history's back; then the history is no use.
bool InStep(UndoHistory& undo, const StepValues& expected) {
  if (undo.sample.EditLen == expected.EditLen) return true;
  ClearHistory(undo);
  return false;
}

void Travel(UndoHistory& undo, UndoStep& step, const StepValues& from, const StepValues& to,
            uint64_t toState) {
  if (step.splice)
    SpliceRun(undo, step, from.EditLen);
  else
    SwapRun(undo, step);
  PutStepValues(undo, to);
  undo.state = toState;
}

// Takes the newest step of `from` back (or forward again) and makes it the
// newest of `to`. False, the store and both lists as they were, when memory
// cannot give what the step must take out of the store: a step takes its
// copies before it changes any byte.
template <class From, class To>
bool Cross(UndoHistory& undo, From& from, To& to, bool back) {
  UndoStep& step = from.back();
  const size_t had = to.size();
  try {
    to.emplace_back();  // its place first, so that none is wanted once bytes have moved
    if (undo.journal) undo.journal->BeforeChange();
    if (back)
      Travel(undo, step, step.after, step.before, step.beforeState);
    else
      Travel(undo, step, step.before, step.after, step.afterState);
  } catch (const std::bad_alloc&) {
    if (to.size() > had) to.pop_back();
    return false;
  }
  to.back() = std::move(step);
  from.pop_back();
  if (undo.journal) undo.journal->Changed(to.back(), back ? StepKind::Undone : StepKind::Redone);
  KeepWithinLimit(undo);
  return true;
}

}  // namespace

StepValues CurrentValues(const UndoHistory& undo) {
  const Sample& sample = undo.sample;
  return {sample.EditLen,  sample.EditFree, sample.AreaBegin, sample.AreaEnd,    sample.Speed,
          sample.FileName, sample.FilePath, sample.loopType,  undo.view.Record()};
}

void PutStepValues(UndoHistory& undo, const StepValues& v) {
  Sample& sample = undo.sample;
  sample.EditLen = v.EditLen, sample.EditFree = v.EditFree;
  sample.AreaBegin = v.AreaBegin, sample.AreaEnd = v.AreaEnd;
  sample.Speed = v.Speed;
  sample.FileName = v.FileName;
  sample.loopType = v.loopType;
  sample.FilePath = v.FilePath;
  undo.view.Restore(v.view);
}

int64_t UndoStep::HeldBytes() const {
  return kStepOverhead +
         int64_t(otherBytes.capacity() + otherBeyond.capacity() + before.FileName.capacity() +
                 after.FileName.capacity() + before.FilePath.capacity() + after.FilePath.capacity());
}

bool RecordOverwrite(UndoHistory& undo, int32_t at, int32_t count) {
  at = std::clamp(at, int32_t(0), std::max(undo.sample.StoreCapacity, int32_t(0)));
  const int32_t end = std::clamp(int32_t(std::min<int64_t>(int64_t(at) + count, INT32_MAX)), at,
                                 std::max(undo.sample.StoreCapacity, at));
  const int32_t contentEnd = ContentEnd(undo.sample, at, end);
  if (!MayGoOn(undo, contentEnd - at)) return false;
  UndoStep step;
  step.at = at;
  step.currentCount = step.otherCount = end - at;
  step.recorded = Fits(undo, contentEnd - at);
  if (!CopyForStep(undo, step, [&] { step.otherBytes = CopyOut(undo, at, contentEnd); })) return false;
  Open(undo, std::move(step));
  return true;
}

bool RecordSplice(UndoHistory& undo, int32_t at, int32_t removed, int32_t inserted) {
  const int32_t length = undo.sample.EditLen;
  const int32_t coveredEnd =
      std::min(length + std::max(inserted - removed, 0), std::max(undo.sample.StoreCapacity, length));
  const int64_t stepBytes = int64_t(ContentEnd(undo.sample, at, at + removed) - at) +
                            (ContentEnd(undo.sample, length, coveredEnd) - length);
  if (!MayGoOn(undo, stepBytes)) return false;
  UndoStep step;
  step.splice = true;
  step.at = at;
  step.currentCount = inserted;
  step.otherCount = removed;
  step.recorded = Fits(undo, stepBytes);
  if (!CopyForStep(undo, step, [&] {
        step.otherBytes = CopyContent(undo, at, at + removed);
        step.otherBeyond = CopyContent(undo, length, coveredEnd);
      }))
    return false;
  Open(undo, std::move(step));
  return true;
}

void FinishStep(UndoHistory& undo) {
  UndoHistory& h = undo;
  if (!h.open) return;
  h.open = false;
  UndoStep step = std::move(h.pending);
  h.pending = UndoStep{};
  step.after = CurrentValues(undo);
  if (!Changed(undo, step)) return;
  h.state = step.afterState = h.nextState++;
  if (h.journal) h.journal->Changed(step, StepKind::Done);
  if (!step.recorded) {
    ClearHistory(h);
    return;
  }
  h.redoSteps.clear();
  h.undoSteps.push_back(std::move(step));
  KeepWithinLimit(h);
}

void AbandonStep(UndoHistory& undo) {
  UndoHistory& h = undo;
  if (!h.open) return;
  h.open = false;
  const UndoStep step = std::move(h.pending);
  h.pending = UndoStep{};
  // A splice's bytes are only ever moved once nothing can stop the command:
  // an open one has changed nothing yet.
  if (!step.recorded || step.splice) return;
  CopyIn(undo.sample, step.at, step.at + step.otherCount, step.otherBytes);
  PutStepValues(undo, step.before);
}

void ReleaseHistory(UndoHistory& undo) { ClearHistory(undo); }

bool StepBack(UndoHistory& undo) {
  if (undo.undoSteps.empty() || !InStep(undo, undo.undoSteps.back().after)) return false;
  return Cross(undo, undo.undoSteps, undo.redoSteps, true);
}

bool StepForward(UndoHistory& undo) {
  if (undo.redoSteps.empty() || !InStep(undo, undo.redoSteps.back().before)) return false;
  return Cross(undo, undo.redoSteps, undo.undoSteps, false);
}

SampleChange::~SampleChange() {
  // The program's end in one of the command's waits leaves the step to the
  // shutdown, which gives back what it had changed once the run is over.
  if (open && std::uncaught_exceptions() == unwindingAtStart) FinishStep(undo);
}

bool SampleChange::Overwrite(int32_t at, int32_t count) {
  unwindingAtStart = std::uncaught_exceptions();
  open = RecordOverwrite(undo, at, count);
  return open;
}

bool SampleChange::Splice(int32_t at, int32_t removed, int32_t inserted) {
  unwindingAtStart = std::uncaught_exceptions();
  open = RecordSplice(undo, at, removed, inserted);
  return open;
}

void SampleChange::Finish() {
  if (open) FinishStep(undo);
  open = false;
}

void SampleChange::Abandon() {
  if (open) AbandonStep(undo);
  open = false;
}

bool SampleChanged(const UndoHistory& undo) { return undo.state != undo.savedState; }

void MarkSampleSaved(UndoHistory& undo) {
  undo.savedState = undo.state;
  if (undo.journal) undo.journal->Saved();
}

}  // namespace wv
