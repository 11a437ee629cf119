// Every completed change of the sample, in a journal in the state directory
// from the first change after a load or a save on: the state it started from
// (a snapshot of the store and its values), then one record per undo step
// made, taken back or done again, each with what it wrote and the values it
// left. The next start brings the work back from it, whatever ended this run.
#pragma once
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "document/undo_history.h"
#include "host/journal_file.h"

namespace wv {

// The small fields of a record, in the machine's own byte order.
class JournalFields {
 public:
  template <class T>
  void Put(T value) {
    const size_t at = bytes.size();
    bytes.resize(at + sizeof value);
    std::memcpy(bytes.data() + at, &value, sizeof value);
  }
  void Put(const std::string& text);
  void Put(const StepValues& values);
  JournalBytes Into(JournalFile& file) const;

 private:
  std::vector<uint8_t> bytes;
};

class SampleJournal final : public ChangeJournal {
 public:
  explicit SampleJournal(UndoHistory& undo) : undo(undo) {}
  ~SampleJournal();  // the journal goes, unless Leave kept it
  SampleJournal(const SampleJournal&) = delete;
  SampleJournal& operator=(const SampleJournal&) = delete;

  void BeforeChange() override;
  void Changed(const UndoStep& step, StepKind kind) override;
  void Saved() override;

  // A command is over, redrawn and all (marks, view and Pos move after its
  // step too): its step goes to the journal with the values it left, or
  // those values alone when they changed.
  void NoteValues();
  // The journal started now from the sample as it stands, when it is not
  // running yet (work brought back, not yet changed again).
  void Begin();
  // Every change so far on the disk, before what might not come back.
  void Sync();
  // The work is kept elsewhere, or there is none: the journal goes.
  void Remove();
  // The journal stays for the next start.
  void Leave();
  bool Running() const { return file.IsOpen(); }
  const std::string& Path() const { return file.Path(); }
  int64_t Bytes() const { return file.Bytes(); }

 private:
  struct PendingStep;
  JournalRecord Snapshot();
  void Start(JournalRecord first);
  void Flush();
  void Write(const PendingStep& step);
  void WriteValues();
  template <class Work>
  void Guarded(Work work);

  UndoHistory& undo;
  JournalFile file;
  JournalRecord base;  // the state before the first change, until it is written
  StepValues noted;    // as the journal's last record left them
  // The newest step, until its command is over: the store holds what it
  // wrote until the next change, which takes it to the journal first, so
  // its bytes are copied once the editor waits, not on the command's path.
  struct PendingStep {
    StepKind kind;
    bool splice;
    int32_t at, currentCount, otherCount, lengthBefore;
    StepValues values;
  };
  std::optional<PendingStep> pending;
};

// What a journal left by an earlier run holds, once read through.
struct JournalSummary {
  std::string fileName;   // the sample's, after the last whole record
  int32_t storeCapacity;  // the store it was written from
};
// Nothing when the journal holds no whole snapshot to start from.
std::optional<JournalSummary> SummariseJournal(int descriptor);

// The sample becomes the journal's state after its last whole record, with
// the history its steps make, still unsaved. False (the sample as the
// journal's first records left it) when the store cannot take it.
bool RecoverJournal(UndoHistory& undo, int descriptor);

// The sample and its history set aside while another takes the store, and
// put back.
struct SampleStash {
  std::vector<uint8_t> content;
  StepValues values;
  std::deque<UndoStep> undoSteps;
  std::vector<UndoStep> redoSteps;
  int64_t heldBytes = 0;
  uint64_t state = 0, nextState = 0, savedState = 0;
};
SampleStash StashSample(UndoHistory& undo);
void UnstashSample(UndoHistory& undo, SampleStash stash);

}  // namespace wv
