/*
 * Keeps a journal of a sample's changes, from which the sample and its undo history can be made
 * again. A journal opens with a snapshot of the whole store; the records after it hold one change
 * each, or new values only. A change is told in two parts, BeforeChange ahead of it and Changed
 * after it, and its record is written at the next flush, when its command has set its last values.
 * Recovery reads the fields in the order they were put, so writer and reader must change together.
 * The stash holds the same kind of state in memory instead.
 */
#include "document/sample_journal.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "document/page_runs.h"
#include "document/sample.h"
#include "host/state_files.h"

namespace wv {

namespace {

// The first byte of a record; with a changed letter, journals already written could no longer be
// read.
enum class RecordKind : uint8_t { Snapshot = 'S', Done = 'C', Undone = 'B', Redone = 'F', Values = 'V' };

RecordKind KindOf(StepKind kind) {
  switch (kind) {
    case StepKind::Undone:
      return RecordKind::Undone;
    case StepKind::Redone:
      return RecordKind::Redone;
    case StepKind::Done:
      break;
  }
  return RecordKind::Done;
}

// Takes fields off a record from front to back. A field that does not fit sets ok to false for
// good and comes back zero or empty, so a caller can read a whole record and test ok once.
class FieldReader {
 public:
  FieldReader(const uint8_t* bytes, size_t size) : at(bytes), end(bytes + size) {}
  bool ok = true;

  template <class T>
  T Get() {
    T value{};
    if (size_t(end - at) < sizeof value) return ok = false, value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
  }
  std::string GetText() {
    const uint32_t size = Get<uint32_t>();
    // The size is held against what is left before the text is made, so a damaged size cannot ask
    // for a huge allocation.
    if (!ok || size_t(end - at) < size) return ok = false, std::string();
    std::string text(reinterpret_cast<const char*>(at), size);
    at += size;
    return text;
  }
  StepValues GetValues() {
    StepValues v;
    v.EditLen = Get<int32_t>(), v.EditFree = Get<int32_t>();
    v.AreaBegin = Get<int32_t>(), v.AreaEnd = Get<int32_t>();
    v.Speed = Get<uint16_t>();
    v.FileName = GetText(), v.FilePath = GetText();
    v.loopType = LoopType(Get<uint8_t>());
    for (int32_t& value : v.view) value = Get<int32_t>();
    return v;
  }
  // count bytes that follow, or nothing when the record is shorter.
  const uint8_t* GetBytes(int32_t count) {
    // A negative count would become a huge size_t, so it is refused before the conversion.
    if (count < 0 || size_t(end - at) < size_t(count)) return ok = false, nullptr;
    const uint8_t* bytes = at;
    at += count;
    return bytes;
  }

 private:
  const uint8_t* at;
  const uint8_t* end;
};

// One past the last byte of [begin, end) that is not silence, or begin.
int32_t ContentEnd(Sample& sample, int32_t begin, int32_t end) {
  // Works back from the end a page at a time and stops at the first page with sound in it. With
  // begin 0, end 70000 and pages of 64 KB, it looks at 65536 to 70000 first, and at 0 to 65536
  // only if that stretch is silent.
  while (end > begin) {
    const int32_t pageStart = std::max(begin, (end - 1) & ~(kPageBytes - 1));
    int32_t found = -1;
    ForEachPageRun(sample, pageStart, end, [&](uint8_t* bytes, int32_t n, int32_t offset) {
      while (n > 0 && bytes[n - 1] == kSilence) --n;
      if (n > 0) found = offset + n;
    });
    if (found >= 0) return found;
    end = pageStart;
  }
  return begin;
}

// The store's bytes [begin, end), their trailing silence left out: the count
// goes with the record's fields, the bytes after them.
void PutRun(Sample& sample, JournalFile& file, JournalFields& fields, JournalRecord& record, int32_t begin,
            int32_t end) {
  // An empty range still puts a count of 0 and an empty piece, so the record's layout stays the
  // same.
  const int32_t stop = begin < end ? ContentEnd(sample, begin, end) : begin;
  fields.Put(stop - begin);
  JournalBytes bytes = file.TakeBytes(size_t(stop - begin));
  CopyOutOfStore(sample, begin, stop - begin, bytes.bytes.get());
  record.push_back(std::move(bytes));
}

// bytes at begin and silence after them up to end.
void PutIntoStore(Sample& sample, int32_t begin, int32_t end, const uint8_t* bytes, int32_t count) {
  CopyIntoStore(sample, begin, count, bytes);
  FillBytes(sample, begin + count, end, kSilence);
}

// A change read back: the run [at, at + currentCount) now stands where the
// state before had otherCount bytes.
struct StepRecord {
  RecordKind kind;
  bool splice;
  int32_t at, currentCount, otherCount, lengthBefore;
  StepValues values;     // as the step left them
  StepValues endValues;  // as its command left them
  // runCount is below currentCount when the run ended in silence. run and tail point into the
  // record's bytes and are valid only as long as those are.
  int32_t runCount = 0, tailCount = 0;
  const uint8_t *run = nullptr, *tail = nullptr;
};

std::optional<StepRecord> ReadStep(FieldReader& in, RecordKind kind, int32_t capacity) {
  // A braced list is evaluated from left to right, so these reads follow the record. endValues is
  // left empty here because it lies after the two counts, with the bytes last of all.
  StepRecord r{kind,
               in.Get<uint8_t>() != 0,
               in.Get<int32_t>(),
               in.Get<int32_t>(),
               in.Get<int32_t>(),
               in.Get<int32_t>(),
               in.GetValues(),
               {},
               in.Get<int32_t>(),
               in.Get<int32_t>()};
  r.endValues = in.GetValues();
  r.run = in.GetBytes(r.runCount);
  r.tail = in.GetBytes(r.tailCount);
  // Takes 64 bits, so that the sum of a large offset and a large count cannot wrap round into the
  // range.
  const auto inside = [capacity](int64_t offset) { return offset >= 0 && offset <= capacity; };
  // The tail may cover only what the sample lost: a cut from 1000 bytes to 990 allows at most 10.
  if (!in.ok || !inside(r.at) || !inside(int64_t(r.at) + r.currentCount) ||
      !inside(int64_t(r.at) + r.otherCount) || !inside(r.lengthBefore) || !inside(r.values.EditLen) ||
      r.endValues.EditLen != r.values.EditLen || r.runCount > r.currentCount ||
      r.tailCount > std::max(r.lengthBefore - r.values.EditLen, 0))
    return std::nullopt;
  return r;
}

// The record's change made as a command makes it: one new step.
bool DoAsCommand(UndoHistory& undo, const StepRecord& r) {
  Sample& sample = undo.sample;
  SampleChange change(undo);
  if (!(r.splice ? change.Splice(r.at, r.otherCount, r.currentCount)
                 : change.Overwrite(r.at, r.currentCount)))
    return false;
  // The rest moves before the run is written, or an insertion would overwrite it. A cut of 10
  // bytes at 100 from 1000 moves 890 bytes from 110 down to 100; the 10 bytes from 990 on then get
  // the recorded tail.
  if (r.splice)
    MoveBlock(sample, r.at + r.currentCount, r.at + r.otherCount,
              std::max(r.lengthBefore - (r.at + r.otherCount), 0));
  PutIntoStore(sample, r.at, r.at + r.currentCount, r.run, r.runCount);
  if (r.splice && r.values.EditLen < r.lengthBefore)
    PutIntoStore(sample, r.values.EditLen, r.lengthBefore, r.tail, r.tailCount);
  // The step's own values go in before Finish and its command's last ones after it, the order in
  // which Changed and Write took them.
  PutStepValues(undo, r.values);
  change.Finish();
  PutStepValues(undo, r.endValues);
  return true;
}

// An undo or redo read back: the history's own step when it holds the one
// the record took, else the change as a command makes it, in a history that
// then holds nothing, so no later record finds a step of the wrong state.
bool Travel(UndoHistory& undo, const StepRecord& r) {
  const bool back = r.kind == RecordKind::Undone;
  const UndoStep* step = back ? (undo.undoSteps.empty() ? nullptr : &undo.undoSteps.back())
                              : (undo.redoSteps.empty() ? nullptr : &undo.redoSteps.back());
  // The counts are compared crosswise, since the record tells the change after the travel and the
  // step still stands before it: an insertion of 5 bytes has currentCount 5 in the step and
  // otherCount 5 in the record of its undo. The travel itself comes last in the condition, so it
  // happens only when everything matches.
  if (step && step->at == r.at && step->splice == r.splice && step->currentCount == r.otherCount &&
      step->otherCount == r.currentCount && (back ? step->before : step->after) == r.values &&
      (back ? StepBack(undo) : StepForward(undo))) {
    PutStepValues(undo, r.endValues);
    return true;
  }
  ReleaseHistory(undo);
  const bool done = DoAsCommand(undo, r);
  ReleaseHistory(undo);
  return done;
}

struct SnapshotRecord {
  int32_t capacity;
  int64_t limitBytes;
  StepValues values;
  int32_t count;
  const uint8_t* content;
};

std::optional<SnapshotRecord> ReadSnapshot(FieldReader& in) {
  SnapshotRecord s{in.Get<int32_t>(), in.Get<int64_t>(), in.GetValues(), in.Get<int32_t>(), nullptr};
  s.content = in.GetBytes(s.count);
  if (!in.ok || s.count > s.capacity) return std::nullopt;
  return s;
}

}  // namespace

void JournalFields::Put(const std::string& text) {
  Put(uint32_t(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
}

void JournalFields::Put(const StepValues& v) {
  Put(v.EditLen), Put(v.EditFree), Put(v.AreaBegin), Put(v.AreaEnd), Put(v.Speed);
  Put(v.FileName), Put(v.FilePath), Put(uint8_t(v.loopType));
  for (const int32_t value : v.view) Put(value);
}

JournalBytes JournalFields::Into(JournalFile& file) const {
  JournalBytes piece = file.TakeBytes(bytes.size());
  std::memcpy(piece.bytes.get(), bytes.data(), bytes.size());
  return piece;
}

SampleJournal::~SampleJournal() { Remove(); }

JournalRecord SampleJournal::Snapshot() {
  Sample& sample = undo.sample;
  JournalFields fields;
  // Piece 0 is held free for the fields, which are complete only once PutRun has added its count.
  JournalRecord record(1);
  fields.Put(uint8_t(RecordKind::Snapshot));
  fields.Put(sample.StoreCapacity);
  fields.Put(undo.limitBytes);
  noted = CurrentValues(undo);
  fields.Put(noted);
  // The whole store is taken, not just Edit Len bytes, because what lies past the end is part of
  // the state.
  PutRun(sample, file, fields, record, 0, std::max(sample.StoreCapacity, int32_t(0)));
  record[0] = fields.Into(file);
  return record;
}

void SampleJournal::Start(JournalRecord first) {
  // On failure the first record is dropped; Write finds the file still closed and gives up that
  // step.
  if (!file.Create(MadeStateDirectory())) return;
  file.Append(std::move(first));
}

void SampleJournal::BeforeChange() {
  Flush();
  // The snapshot must be taken before any byte changes. It waits in memory, and a later call
  // replaces it as long as no file is open.
  if (!file.IsOpen()) Guarded([this] { base = Snapshot(); });
}

void SampleJournal::Changed(const UndoStep& step, StepKind kind) {
  Flush();
  // With neither a file nor a snapshot there is no state to build on, so the change is not
  // recorded.
  if (!file.IsOpen() && base.empty()) return;
  // The state just left behind, whose length becomes lengthBefore: for an insertion of 5 bytes
  // into 100 that is 100 when done and 105 when undone.
  const StepValues& other = kind == StepKind::Undone ? step.after : step.before;
  // Only the description is kept here. The bytes are read from the store at the flush, which
  // therefore has to come before the next change; BeforeChange sees to that.
  pending = PendingStep{kind,          step.splice,        step.at, step.currentCount, step.otherCount,
                        other.EditLen, CurrentValues(undo)};
}

void SampleJournal::Flush() {
  if (!pending) return;
  // Takes a copy and empties pending first, so the step is written once and Guarded can reset
  // pending without touching it.
  const PendingStep step = *std::exchange(pending, std::nullopt);
  Guarded([&] { Write(step); });
}

void SampleJournal::Write(const PendingStep& step) {
  // The journal is made with its first whole change, so it never offers
  // work with none.
  if (!file.IsOpen()) {
    Start(std::move(base));
    // A moved-from vector need not be empty, and Changed tests base for emptiness.
    base.clear();
    if (!file.IsOpen()) return;
  }
  Sample& sample = undo.sample;
  JournalFields fields;
  JournalRecord record(1);
  fields.Put(uint8_t(KindOf(step.kind)));
  fields.Put(uint8_t(step.splice));
  fields.Put(step.at), fields.Put(step.currentCount), fields.Put(step.otherCount);
  fields.Put(step.lengthBefore);
  fields.Put(step.values);
  const int32_t capacity = std::max(sample.StoreCapacity, int32_t(0));
  PutRun(sample, file, fields, record, step.at, std::min(step.at + step.currentCount, capacity));
  // Only a splice that shortens the sample has a tail, the bytes from the new end to the old one.
  // For an overwrite, or a sample that grew, both ends of the range are equal and the run is
  // empty.
  const int32_t tailEnd = step.splice ? std::min(step.lengthBefore, capacity) : 0;
  PutRun(sample, file, fields, record, std::min(sample.EditLen, tailEnd), tailEnd);
  // Read again, since the command may have changed values after Changed was called.
  noted = CurrentValues(undo);
  fields.Put(noted);
  record[0] = fields.Into(file);
  file.Append(std::move(record));
  // Bounded: past twice the sample and the history's bound, the journal
  // starts again from the state as it stands.
  if (file.Bytes() > 2 * int64_t(sample.EditLen) + undo.limitBytes) file.Restart(Snapshot());
}

void SampleJournal::NoteValues() {
  // The pending step's record carries the current values itself, so no separate record is needed.
  if (pending) return Flush();
  if (!file.IsOpen() || CurrentValues(undo) == noted) return;
  Guarded([this] { WriteValues(); });
}

void SampleJournal::WriteValues() {
  noted = CurrentValues(undo);
  JournalFields fields;
  fields.Put(uint8_t(RecordKind::Values));
  fields.Put(noted);
  JournalRecord record;
  record.push_back(fields.Into(file));
  file.Append(std::move(record));
}

void SampleJournal::Sync() {
  Flush();
  file.Sync();
}

void SampleJournal::Remove() {
  // A pending step is dropped, not written, as its journal goes.
  pending.reset();
  file.Remove();
}

void SampleJournal::Leave() {
  Flush();
  file.Close();
}

void SampleJournal::Saved() {
  Remove();
  // The next BeforeChange takes a new snapshot, so a later journal starts from the state after the
  // save.
  base.clear();
}

void SampleJournal::Begin() {
  if (!file.IsOpen()) Guarded([this] { Start(Snapshot()); });
}

// A journal that missed a change would bring back a state that never was:
// one whose record cannot be made goes, and the next change starts a new
// one from a snapshot, memory permitting. The editor goes on either way.
template <class Work>
void SampleJournal::Guarded(Work work) {
  try {
    // Only a failed allocation is dealt with here; any other exception passes on to the caller.
    work();
  } catch (const std::bad_alloc&) {
    pending.reset();
    base.clear();
    file.Remove();
  }
}

// Reads the records without touching a sample. A later snapshot replaces the summary, and a record
// that cannot be read leaves it as the ones before made it; with no readable snapshot the result
// is empty.
std::optional<JournalSummary> SummariseJournal(int descriptor) {
  std::optional<JournalSummary> summary;
  ReadJournal(descriptor, [&](const uint8_t* bytes, size_t size) {
    FieldReader in(bytes, size);
    const auto kind = RecordKind(in.Get<uint8_t>());
    if (kind == RecordKind::Snapshot) {
      const auto snapshot = ReadSnapshot(in);
      if (!snapshot) return false;
      summary = JournalSummary{snapshot->values.FileName, snapshot->capacity};
      return true;
    }
    if (kind == RecordKind::Values && summary) {
      const StepValues values = in.GetValues();
      if (in.ok) summary->fileName = values.FileName;
      return in.ok;
    }
    // The offsets can be checked only against a snapshot's capacity, so a step ahead of the first
    // snapshot is refused.
    const auto step = summary ? ReadStep(in, kind, summary->storeCapacity) : std::nullopt;
    if (!step) return false;
    summary->fileName = step->endValues.FileName;
    return true;
  });
  return summary;
}

// True means a snapshot was put in and none was unreadable or of another store size. A damaged
// step further on does not make it false: the sample then stands as the records before it left it.
bool RecoverJournal(UndoHistory& undo, int descriptor) {
  Sample& sample = undo.sample;
  // The steps are made again as they were: within the bound they were made
  // under, with no question asked.
  const int64_t limitBytes = undo.limitBytes;
  auto question = std::move(undo.goOnWithoutUndo);
  // Moving from the member need not leave it empty, so it is cleared outright.
  undo.goOnWithoutUndo = nullptr;
  bool started = false, fits = true;
  ReadJournal(descriptor, [&](const uint8_t* bytes, size_t size) {
    FieldReader in(bytes, size);
    const auto kind = RecordKind(in.Get<uint8_t>());
    if (kind == RecordKind::Snapshot) {
      const auto snapshot = ReadSnapshot(in);
      if (!snapshot || snapshot->capacity != sample.StoreCapacity) return fits = false;
      ReleaseHistory(undo);
      FillSilence(sample);
      CopyIntoStore(sample, 0, snapshot->count, snapshot->content);
      PutStepValues(undo, snapshot->values);
      undo.limitBytes = snapshot->limitBytes;
      // A fresh number, so the recovered state is not taken for one this history numbered before.
      undo.state = undo.nextState++;
      return started = true;
    }
    if (kind == RecordKind::Values && started) {
      const StepValues values = in.GetValues();
      // A values record brings no bytes, so a different length cannot belong to this state.
      if (!in.ok || values.EditLen != sample.EditLen) return false;
      PutStepValues(undo, values);
      return true;
    }
    const auto step = started ? ReadStep(in, kind, sample.StoreCapacity) : std::nullopt;
    if (!step) return false;
    return step->kind == RecordKind::Done ? DoAsCommand(undo, *step) : Travel(undo, *step);
  });
  undo.limitBytes = limitBytes;
  undo.goOnWithoutUndo = std::move(question);
  return started && fits;
}

SampleStash StashSample(UndoHistory& undo) {
  Sample& sample = undo.sample;
  SampleStash stash;
  // Searches the whole store, so bytes past Edit Len are kept too.
  const int32_t end = ContentEnd(sample, 0, std::max(sample.StoreCapacity, int32_t(0)));
  stash.content.resize(size_t(end));
  CopyOutOfStore(sample, 0, end, stash.content.data());
  stash.values = CurrentValues(undo);
  stash.undoSteps = std::move(undo.undoSteps);
  stash.redoSteps = std::move(undo.redoSteps);
  stash.heldBytes = undo.heldBytes;
  stash.state = undo.state, stash.nextState = undo.nextState, stash.savedState = undo.savedState;
  // Comes last, once the steps and their numbers are in the stash.
  ReleaseHistory(undo);
  return stash;
}

void UnstashSample(UndoHistory& undo, SampleStash stash) {
  Sample& sample = undo.sample;
  // The stash left out trailing silence, so the store is silenced before the content goes in.
  FillSilence(sample);
  CopyIntoStore(sample, 0, int32_t(stash.content.size()), stash.content.data());
  PutStepValues(undo, stash.values);
  undo.undoSteps = std::move(stash.undoSteps);
  undo.redoSteps = std::move(stash.redoSteps);
  undo.heldBytes = stash.heldBytes;
  undo.state = stash.state, undo.savedState = stash.savedState;
  // Numbers given out since the stash was made are not used again: with 5 in the stash and 9 now,
  // 9 stays.
  undo.nextState = std::max(undo.nextState, stash.nextState);
}

}  // namespace wv
