// The undo history: every command that changes the sample's bytes or length is
// one step, and a step holds only what the store cannot give back by itself.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/loop_type.h"
#include "document/step_pool.h"

namespace wv {

struct Sample;

using StepBytes = std::vector<uint8_t, StepAllocator<uint8_t>>;

constexpr int64_t kDefaultUndoMegabytes = 256;
constexpr int64_t kBytesPerMegabyte = 1 << 20;

// The view's values as the history keeps them: recorded with each step and
// put back by undo and redo, never read in between.
using ViewRecord = std::array<int32_t, 4>;
class ViewSlot {
 public:
  virtual ViewRecord Record() const = 0;
  virtual void Restore(const ViewRecord& record) = 0;

 protected:
  ~ViewSlot() = default;
};

// The values a step puts back along with the bytes.
struct StepValues {
  int32_t EditLen = 0, EditFree = 0;
  int32_t AreaBegin = -1, AreaEnd = -1;
  uint16_t Speed = 0;
  std::string FileName, FilePath;
  LoopType loopType = LoopType::Forward;
  ViewRecord view{};
  bool operator==(const StepValues&) const = default;
};

// One command's change of the store, seen from the state the store is in:
// the run [at, at + currentCount) stands where the other state had
// otherCount bytes. An overwrite keeps the length of the run; a splice
// (insert, delete) moves everything after it.
struct UndoStep {
  int32_t at = 0, currentCount = 0, otherCount = 0;
  bool splice = false;
  // The other state's run, its trailing silence left out.
  StepBytes otherBytes;
  // A splice that made the sample longer covered the other state's bytes
  // past its end: those, their trailing silence left out.
  StepBytes otherBeyond;
  StepValues before, after;
  uint64_t beforeState = 0, afterState = 0;
  bool recorded = true;  // false: too large to keep, the user went on anyway

  int64_t HeldBytes() const;
};

enum class StepKind : uint8_t { Done, Undone, Redone };

// Keeps the changes where a crash cannot take them, told of each as the
// history takes it.
class ChangeJournal {
 public:
  // Before the store changes: the state the change starts from.
  virtual void BeforeChange() = 0;
  // A command's step (kept or too large to keep), or one taken back or done
  // again: the step as it now stands, its current run the one in the store.
  virtual void Changed(const UndoStep& step, StepKind kind) = 0;
  // The sample is what was last loaded or saved.
  virtual void Saved() = 0;

 protected:
  ~ChangeJournal() = default;
};

struct UndoHistory {
  UndoHistory(Sample& sample, ViewSlot& view) : sample(sample), view(view) {}
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;

  Sample& sample;
  ViewSlot& view;
  int64_t limitBytes = kDefaultUndoMegabytes * kBytesPerMegabyte;
  // Holds the steps' bytes, so it outlives them; sized by limitBytes as it
  // stands at the first large step.
  StepPool pool{limitBytes};
  std::deque<UndoStep> undoSteps;   // oldest first
  std::vector<UndoStep> redoSteps;  // the next to redo last
  int64_t heldBytes = 0;
  UndoStep pending;
  bool open = false;
  // Asked before a change too large for the history: true to go on without
  // undo. Unset, the change goes on.
  std::function<bool()> goOnWithoutUndo;
  // Names the sample's contents: every change makes a new state, undo and
  // redo go back to an old one.
  uint64_t state = 0, nextState = 1, savedState = 0;
  ChangeJournal* journal = nullptr;  // none: changes are kept in memory only
};

// The values a step records, as they stand, and put back as a step does.
StepValues CurrentValues(const UndoHistory& undo);
void PutStepValues(UndoHistory& undo, const StepValues& values);

// Before a command that rewrites the store's bytes [at, at + count) where
// they stand (Edit Len may change with it, no byte moves). False when the
// change is too large to undo and the user chose not to go on.
bool RecordOverwrite(UndoHistory& undo, int32_t at, int32_t count);
// Before a command that replaces the sample's bytes [at, at + removed) by
// `inserted` new ones, what follows them moving along.
bool RecordSplice(UndoHistory& undo, int32_t at, int32_t removed, int32_t inserted);
// After the command: a change of the bytes or of Edit Len becomes the newest
// step and the redo list goes; a command that changed neither leaves none.
void FinishStep(UndoHistory& undo);
// After a command that failed or was cut short half-way (the program ending
// in one of its waits): the bytes and values an overwrite step recorded go
// back, and no step is left.
void AbandonStep(UndoHistory& undo);

// One command's undo step, begun by Overwrite or Splice (false when the user
// chose not to go on) and finished by Finish at the moment the command's
// values are final. A path that leaves without finishing still finishes it,
// but for the end of the program in one of the command's waits: that step
// stays open for the shutdown's AbandonStep, which gives back what it had
// changed.
class SampleChange {
 public:
  explicit SampleChange(UndoHistory& undo) : undo(undo) {}
  ~SampleChange();
  SampleChange(const SampleChange&) = delete;
  SampleChange& operator=(const SampleChange&) = delete;

  bool Overwrite(int32_t at, int32_t count);
  bool Splice(int32_t at, int32_t removed, int32_t inserted);
  void Finish();
  // The command failed half-way: an overwrite's bytes and values go back.
  void Abandon();

 private:
  UndoHistory& undo;
  bool open = false;
  int unwindingAtStart = 0;
};

// Every step goes, and the memory they held with them; whether the sample
// differs from what was last loaded or saved stays known.
void ReleaseHistory(UndoHistory& undo);

// The newest step taken back, or the last one taken back done again: false
// when there is none (or memory cannot give what it must take out of the
// store: then nothing changed). The caller redraws.
bool StepBack(UndoHistory& undo);
bool StepForward(UndoHistory& undo);

// Whether the sample differs from what was last loaded or saved.
bool SampleChanged(const UndoHistory& undo);
void MarkSampleSaved(UndoHistory& undo);

}  // namespace wv
