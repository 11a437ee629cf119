#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "document/page_runs.h"
#include "document/undo_history.h"
#include "shell/dispatcher.h"
#include "shell/editing.h"
#include "shell/undo_commands.h"
#include "testing/pitched_tones.h"
#include "tests/file_fixture.h"
#include "tests/sample_bytes.h"
#include "ui/command_codes.h"
#include "ui/screen.h"
#include "ui/status_panel.h"

namespace wv {
namespace {

using testing::LoadBytes;
using testing::PutBytes;
using testing::RandomBytes;

constexpr int32_t kSampleLength = 5000;
constexpr int32_t kClipLength = 700;
constexpr int32_t kStrayAt = 6000;  // bytes a shortened sample left in the store

// Everything a step puts back: the whole store and the shared values.
struct Snapshot {
  std::vector<uint8_t> store;
  int32_t editLen;
  std::string values;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Snap(Editor& ed) {
  std::vector<uint8_t> store(size_t(ed.sample.StoreCapacity));
  ForEachPageRun(ed.sample, 0, ed.sample.StoreCapacity, [&](uint8_t* bytes, int32_t n, int32_t offset) {
    std::copy(bytes, bytes + n, store.begin() + offset);
  });
  std::ostringstream values;
  values << "EditLen " << ed.sample.EditLen << ", EditFree " << ed.sample.EditFree << ", View "
         << ed.view.ViewBegin << "-" << ed.view.ViewEnd << ", Area " << ed.sample.AreaBegin << "-"
         << ed.sample.AreaEnd << ", Pos " << ed.view.Pos << ", Speed " << ed.sample.Speed << ", FileName "
         << ed.sample.FileName << ", LoopType " << int(ed.sample.loopType);
  return {std::move(store), ed.sample.EditLen, values.str()};
}

// Where two snapshots differ, for a readable failure.
std::string Difference(const Snapshot& a, const Snapshot& b) {
  if (a.values != b.values) return a.values + "\n  against\n" + b.values;
  const auto at = std::mismatch(a.store.begin(), a.store.end(), b.store.begin());
  if (at.first == a.store.end()) return "";
  return "store byte " + std::to_string(at.first - a.store.begin()) + ": " + std::to_string(*at.first) +
         " against " + std::to_string(*at.second);
}

class UndoTest : public testing::InScratchDirectory {
 protected:
  void SetUp() override {
    dir.WriteFile("ten.raw", "0123456789");
    Start({"/C1"});
    wv.HearInput([](uint64_t tick) { return uint8_t(tick * 7); });
  }
  // A sample with an area, a Clipboard and bytes left past its end.
  void Prepare() {
    ResetHistory();
    ClearMemory(ed);
    ResetHistory();
    LoadBytes(ed, RandomBytes(kSampleLength, 1));
    PutBytes(ed, kStrayAt, RandomBytes(100, 2));
    const std::vector<uint8_t> clip = RandomBytes(kClipLength, 3);
    std::copy(clip.begin(), clip.end(), ed.clipboard.bytes);
    ed.clipboard.CutLen = kClipLength;
    ed.sample.AreaBegin = 1000, ed.sample.AreaEnd = 3000;
    ed.view.Pos = 2500;
    ed.sample.Speed = 11025;
    ed.sample.FileName = "ten.raw";
    RefreshScreen(ed.ui, kRefreshWaveform);  // the redraw settles View End on what it shows
  }
  void ResetHistory() {
    ed.undo.undoSteps.clear();
    ed.undo.redoSteps.clear();
    ed.undo.heldBytes = 0;
    ed.undo.limitBytes = kDefaultUndoMegabytes * kBytesPerMegabyte;
  }
  bool Command(CommandCode code, const std::string& events = "") {
    return WithEvents(events, [&] { DispatchCommand(ed, code); });
  }
  std::string MessageShown(const std::string& text) {
    return wv.TextAt(40 - int(text.size()) / 2, 14, int(text.size()), TextNormal);
  }

  Editor& ed = wv.ed;
};

struct StepCase {
  const char* name;
  CommandCode code;
  const char* events = "";
  void (*setup)(Editor&) = nullptr;
};

void NoArea(Editor& ed) { ed.sample.AreaBegin = ed.sample.AreaEnd = -1; }
void PosNearTheEnd(Editor& ed) { ed.view.Pos = kSampleLength - 100; }
void PosOnTheStrayBytes(Editor& ed) { ed.view.Pos = kStrayAt + 50; }
// A tone in the area, for a command that needs a pitch.
void ToneInTheArea(Editor& ed) {
  const int32_t length = ed.sample.AreaEnd - ed.sample.AreaBegin;
  PutBytes(ed, ed.sample.AreaBegin, testing::ToneBytes(testing::Waveform::Sawtooth, 440, 11025, length));
}
void QuietArea(Editor& ed) {
  std::vector<uint8_t> quiet = RandomBytes(size_t(ed.sample.AreaEnd - ed.sample.AreaBegin), 4);
  for (uint8_t& b : quiet) b = uint8_t(100 + b % 50);
  PutBytes(ed, ed.sample.AreaBegin, quiet);
}

const StepCase kStepCases[] = {
    {"cut", kKeyDel},
    {"paste over the bytes past the end", kKeyIns},
    {"mix lengthening the sample", kKeyEnter, "", PosNearTheEnd},
    {"paste 10K of emptiness", 't'},
    {"remark end, shorter", '}'},
    {"remark end, longer over left bytes", '}', "", PosOnTheStrayBytes},
    {"clear memory", '_'},
    {"to 1-bit", '!'},
    {"to 2-bit", '"'},
    {"to 3-bit", '#'},
    {"to 4-bit", '$'},
    {"Amiga to PC", 'A'},
    {"1-bit convert", 'B'},
    {"low-pass", 'C'},
    {"volume 3/4", 'D'},
    {"volume 4/3", 'E'},
    {"maximum volume", 'F', "", QuietArea},
    {"double speed of an area", 'G'},
    {"double speed of the whole sample", 'G', "", NoArea},
    {"high-pass", 'H'},
    {"centre", 'I'},
    {"set volume", 'J', "text 50\nkey ENTER\n"},
    {"un-oversample", 'O'},
    {"enhance high", 'R'},
    {"crossfade the loop", 'X', "text 500\nkey ENTER\n"},
    {"fade in", '('},
    {"fade out", ')'},
    {"volume ramp", 'V', "text 20\nkey ENTER\ntext 300\nkey ENTER\n"},
    {"reverse", 'W'},
    {"invert", 'N'},
    {"effect on the whole sample", 'D', "", NoArea},
    {"load", 'l', "text ten.raw\nkey ENTER\n"},
    {"merge", 'y', "text ten.raw\nkey ENTER\n"},
    {"load original", 'o'},
    {"resample to a higher rate", 'S', "text 26000\nkey ENTER\n"},
    {"resample to a lower rate", 'S', "text 6500\nkey ENTER\n"},
    {"tune to a note", 'T', "text C-4\nkey ENTER\n", ToneInTheArea},
    {"digitize", '0', "wait 50\nkey x\n"},
    {"scope", 'd', "wait 5\nkey x\n"},
};

// Each command, undone, gives back the store and the values it found; redone,
// what it left; and the same again on a second round.
TEST_F(UndoTest, EveryCommandThatChangesTheSampleIsOneStep) {
  for (const StepCase& c : kStepCases) {
    SCOPED_TRACE(c.name);
    Prepare();
    if (c.setup) c.setup(ed);
    const Snapshot before = Snap(ed);
    ASSERT_TRUE(Command(c.code, c.events));
    const Snapshot after = Snap(ed);
    ASSERT_NE(Difference(before, after), "") << "the command changed nothing";
    ASSERT_EQ(ed.undo.undoSteps.size(), 1u);
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(Command(kKeyCtrlZ));
      EXPECT_EQ(Difference(Snap(ed), before), "") << "undo, round " << round;
      ASSERT_TRUE(Command(kKeyCtrlY));
      EXPECT_EQ(Difference(Snap(ed), after), "") << "redo, round " << round;
    }
  }
}

TEST_F(UndoTest, CommandsOnMarksViewAndSettingsAreNoSteps) {
  Prepare();
  for (const CommandCode code :
       {',', '.', 'n', 'm', 'z', 'v', 'i', 'u', '+', '-', 'k', 'h', 'f', '*', 'L', 'Z'})
    ASSERT_TRUE(Command(code)) << char(code);
  EXPECT_TRUE(ed.undo.undoSteps.empty());
  EXPECT_FALSE(SampleChanged(ed.undo));
  ASSERT_TRUE(Command('P', "key x\n"));
  // An effect that finds nothing to change leaves no step either.
  ASSERT_TRUE(Command('J', "key ESC\n"));
  ASSERT_TRUE(Command('K'));
  EXPECT_TRUE(ed.undo.undoSteps.empty());
}

TEST_F(UndoTest, NothingToUndoOrRedoIsSaidWithoutAWait) {
  Prepare();
  const Snapshot before = Snap(ed);
  ASSERT_TRUE(Command(kKeyCtrlZ));  // no key is waited for: the script is empty
  EXPECT_EQ(MessageShown("Nothing to undo"), "Nothing to undo");
  ASSERT_TRUE(Command(kKeyCtrlY));
  EXPECT_EQ(MessageShown("Nothing to redo"), "Nothing to redo");
  EXPECT_EQ(Difference(Snap(ed), before), "");
}

TEST_F(UndoTest, ANewStepClearsTheRedoList) {
  Prepare();
  ASSERT_TRUE(Command('D'));
  ASSERT_TRUE(Command('E'));
  ASSERT_TRUE(Command(kKeyCtrlZ));
  ASSERT_EQ(ed.undo.redoSteps.size(), 1u);
  ASSERT_TRUE(Command('t'));
  EXPECT_TRUE(ed.undo.redoSteps.empty());
  EXPECT_EQ(ed.undo.undoSteps.size(), 2u);
}

// A cut of one byte holds one byte, however long the sample; a paste holds
// nothing until it is undone.
TEST_F(UndoTest, StepsHoldOnlyWhatTheStoreCannotGiveBack) {
  Prepare();
  ed.sample.AreaBegin = 0, ed.sample.AreaEnd = 1;
  ASSERT_TRUE(Command(kKeyDel));
  EXPECT_EQ(ed.undo.undoSteps.back().otherBytes.size(), 1u);
  ed.clipboard.CutLen = kClipLength;
  ASSERT_TRUE(Command(kKeyIns));
  EXPECT_EQ(ed.undo.undoSteps.back().otherBytes.size(), 0u);
  EXPECT_EQ(ed.undo.undoSteps.back().otherBeyond.size(), 0u) << "past the end was silence";
  ASSERT_TRUE(Command('_'));
  EXPECT_EQ(ed.undo.undoSteps.back().otherBytes.size(), size_t(kStrayAt + 100))
      << "the sample and the bytes left past it, not the silence after them";
}

TEST_F(UndoTest, TheBoundDropsTheOldestStepsFirst) {
  Prepare();
  ed.undo.limitBytes = 3 * kSampleLength;
  ed.sample.AreaBegin = -1;
  for (const CommandCode code : {'D', 'E', 'I', 'A'}) ASSERT_TRUE(Command(code));
  ASSERT_EQ(ed.undo.undoSteps.size(), 2u);
  EXPECT_LE(ed.undo.heldBytes, ed.undo.limitBytes);
  const Snapshot afterTwo = [&] {
    Prepare();
    ed.sample.AreaBegin = -1;
    for (const CommandCode code : {'D', 'E'}) DispatchCommand(ed, code);
    return Snap(ed);
  }();
  Prepare();
  ed.undo.limitBytes = 3 * kSampleLength;
  ed.sample.AreaBegin = -1;
  for (const CommandCode code : {'D', 'E', 'I', 'A'}) ASSERT_TRUE(Command(code));
  ASSERT_TRUE(Command(kKeyCtrlZ));
  ASSERT_TRUE(Command(kKeyCtrlZ));
  EXPECT_EQ(Difference(Snap(ed), afterTwo), "") << "the two newest steps undone";
  ASSERT_TRUE(Command(kKeyCtrlZ));
  EXPECT_EQ(MessageShown("Nothing to undo"), "Nothing to undo");
}

TEST_F(UndoTest, AStepLargerThanTheBoundAsksFirst) {
  const std::string question = "This cannot be undone. Continue anyway? (Y/N)";
  struct Case {
    const char* answer;
    bool done;
  } cases[] = {{"key y\n", true}, {"key Y\n", true}, {"key n\n", false}, {"key ESC\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Prepare();
    ed.undo.limitBytes = 1500;
    ASSERT_TRUE(Command('t'));  // small steps are kept: this one holds the 100 bytes left past the end
    const Snapshot before = Snap(ed);
    ASSERT_TRUE(Command(kKeyDel, c.answer));
    EXPECT_TRUE(wv.frontEnd.Finished());
    if (c.done) {
      EXPECT_EQ(ed.sample.EditLen, kSampleLength + 10000 - 2000);
      EXPECT_TRUE(ed.undo.undoSteps.empty()) << "nothing before it can be undone either";
      ASSERT_TRUE(Command(kKeyCtrlZ));
      EXPECT_EQ(MessageShown("Nothing to undo"), "Nothing to undo");
      EXPECT_TRUE(SampleChanged(ed.undo));
    } else {
      EXPECT_EQ(Difference(Snap(ed), before), "");
      EXPECT_EQ(ed.undo.undoSteps.size(), 1u);
    }
  }
}

// A double click in the load dialog opens the file; the question that
// follows waits for its own answer, not the click's release.
TEST_F(UndoTest, TheQuestionAfterADoubleClickWaitsForItsOwnAnswer) {
  const std::string click = "mouse 244 100 1\nmouse 244 100 0\n";  // the dialog's first file: ten.raw
  Prepare();
  ed.undo.limitBytes = 1500;
  ASSERT_TRUE(Command('l', click + click + "key y\n"));
  EXPECT_TRUE(wv.frontEnd.Finished());
  EXPECT_EQ(ed.sample.FileName, "ten.raw");
  EXPECT_EQ(StoreBytes(0, ed.sample.EditLen), "0123456789");
}

// Every capital letter reaches the effects; one that names no effect only
// waits and redraws. On a sample larger than the bound it asks nothing, and
// the history, the changed mark and the bytes stay as they were.
TEST_F(UndoTest, CapitalLettersThatNameNoEffectChangeNothing) {
  for (const char key : std::string("KMUY")) {
    SCOPED_TRACE(std::string(1, key));
    Prepare();
    ed.undo.limitBytes = 1500;  // holds t's step, not one of the marked area
    ASSERT_TRUE(Command('t'));
    MarkSampleSaved(ed.undo);
    const Snapshot before = Snap(ed);
    ASSERT_TRUE(Command(key, "key y\n"));
    EXPECT_FALSE(wv.frontEnd.Finished()) << "the y was taken as an answer";
    EXPECT_EQ(Difference(Snap(ed), before), "");
    EXPECT_EQ(ed.undo.undoSteps.size(), 1u);
    EXPECT_FALSE(SampleChanged(ed.undo));
    ASSERT_TRUE(Command(kKeyCtrlZ));
    EXPECT_EQ(ed.sample.EditLen, kSampleLength) << "t undone";
  }
}

// A bound of 0 is the choice of no history: every change goes ahead without
// a question.
TEST_F(UndoTest, ABoundOfZeroAsksNothing) {
  for (const StepCase& c : kStepCases) {
    SCOPED_TRACE(c.name);
    Prepare();
    ed.undo.limitBytes = 0;
    if (c.setup) c.setup(ed);
    const Snapshot before = Snap(ed);
    ASSERT_TRUE(Command(c.code, c.events)) << "waited for an answer";
    EXPECT_TRUE(wv.frontEnd.Finished());
    EXPECT_NE(Difference(before, Snap(ed)), "") << "the command changed nothing";
    EXPECT_TRUE(ed.undo.undoSteps.empty());
  }
}

TEST_F(UndoTest, UndoingBackToTheLoadedSampleLeavesNothingUnsaved) {
  Prepare();
  MarkSampleSaved(ed.undo);
  ASSERT_TRUE(Command('D'));
  EXPECT_TRUE(SampleChanged(ed.undo));
  ASSERT_TRUE(Command(kKeyCtrlZ));
  EXPECT_FALSE(SampleChanged(ed.undo));
  ASSERT_TRUE(Command(kKeyCtrlY));
  EXPECT_TRUE(SampleChanged(ed.undo));
}

// Random commands over random marks, undone and redone a few at a time, held
// against a model: the snapshots before and after every step.
TEST_F(UndoTest, AStormOfUndoAndRedoMatchesAModel) {
  Prepare();
  ed.undo.limitBytes = 30 * kSampleLength;  // small enough to drop old steps
  const CommandCode commands[] = {kKeyDel, kKeyIns, kKeyEnter, 't', '}', '!', 'A',
                                  'C',     'D',     'E',       'F', 'G', 'I', 'R'};
  std::mt19937 random(7);
  auto pick = [&random](int32_t n) { return int32_t(random() % uint32_t(std::max(n, 1))); };
  struct ModelStep {
    Snapshot before, after;
  };
  std::vector<ModelStep> done, undone;
  int steps = 0, travels = 0;
  for (int i = 0; i < 300; ++i) {
    if (pick(4) == 0) {
      for (int k = 1 + pick(4); k > 0; --k, ++travels) {
        const bool undo = pick(3) != 0;
        std::vector<ModelStep>& from = undo ? done : undone;
        std::vector<ModelStep>& to = undo ? undone : done;
        Snapshot expected = Snap(ed);
        if (!from.empty()) {
          expected = undo ? from.back().before : from.back().after;
          to.push_back(std::move(from.back()));
          from.pop_back();
        }
        ASSERT_TRUE(Command(undo ? kKeyCtrlZ : kKeyCtrlY));
        ASSERT_EQ(Difference(Snap(ed), expected), "") << "command " << i << (undo ? ", undo" : ", redo");
      }
      continue;
    }
    const int32_t length = std::max(ed.sample.EditLen, int32_t(1));
    const int32_t a = pick(length), b = pick(length);
    ed.sample.AreaBegin = std::min(a, b), ed.sample.AreaEnd = std::max(a, b);
    if (pick(5) == 0) ed.sample.AreaBegin = ed.sample.AreaEnd = -1;
    ed.view.Pos = pick(length + 200);
    RefreshScreen(ed.ui, kRefreshWaveform);
    Snapshot before = Snap(ed);
    ASSERT_TRUE(Command(commands[pick(int32_t(std::size(commands)))]));
    Snapshot after = Snap(ed);
    if (after.store != before.store || after.editLen != before.editLen) {
      done.push_back({std::move(before), std::move(after)});
      undone.clear();
      ++steps;
    }
    // The bound drops the oldest steps: the model forgets them too.
    ASSERT_LE(ed.undo.undoSteps.size(), done.size());
    done.erase(done.begin(), done.end() - std::ptrdiff_t(ed.undo.undoSteps.size()));
    ASSERT_EQ(ed.undo.redoSteps.size(), undone.size());
  }
  EXPECT_GT(steps, 150);
  EXPECT_GT(travels, 100);
}

}  // namespace
}  // namespace wv
