// The journal of unsaved work: what a run leaves in it, and what a later
// start makes of it, whole, torn, damaged or bounded.
#include "document/sample_journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/unsaved_work.h"
#include "host/journal_file.h"
#include "shell/work_recovery.h"
#include "tests/file_fixture.h"
#include "tests/sample_bytes.h"
#include "ui/screen.h"

namespace wv {
namespace {

namespace fs = std::filesystem;
using testing::HeadlessEditor;

// The sample as a later start must see it again.
struct SampleState {
  std::vector<uint8_t> bytes;
  StepValues values;
  bool operator==(const SampleState&) const = default;
};

void PrintTo(const SampleState& s, std::ostream* out) {
  const StepValues& v = s.values;
  *out << s.bytes.size() << " bytes, EditLen " << v.EditLen << ", EditFree " << v.EditFree << ", area "
       << v.AreaBegin << "-" << v.AreaEnd << ", Speed " << v.Speed << ", " << v.FileName << ", loop "
       << int(v.loopType) << ", view " << v.view[0] << " " << v.view[1] << " " << v.view[2] << " "
       << v.view[3];
}

SampleState StateOf(Editor& ed) {
  return {testing::GetBytes(ed, 0, ed.sample.EditLen), CurrentValues(ed.undo)};
}

constexpr size_t kFrameBytes = 12;  // mark, length, checksum
constexpr int32_t kToneLength = 6000;

// Where each record of the journal's bytes begins.
std::vector<size_t> RecordStarts(const std::string& journal) {
  std::vector<size_t> starts;
  for (size_t at = 0; at + kFrameBytes <= journal.size();) {
    starts.push_back(at);
    uint32_t length;
    std::memcpy(&length, journal.data() + at + 4, sizeof length);
    at += kFrameBytes + length;
  }
  return starts;
}

class Journal : public testing::InScratchDirectory {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_STATE_HOME")) saved = old;
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    const std::vector<uint8_t> tone = testing::RandomBytes(kToneLength, 7);
    dir.WriteFile("tone.raw", std::string(tone.begin(), tone.end()));
    Start({"/C8", "tone.raw"});
    later.ed.undo.journal = nullptr;  // what it recovers goes into no journal of its own
    ASSERT_FALSE(later.Start());
  }
  void TearDown() override { setenv("XDG_STATE_HOME", saved.c_str(), 1); }

  void Mark(int32_t begin, int32_t end) { wv.ed.sample.AreaBegin = begin, wv.ed.sample.AreaEnd = end; }
  // The journal as it stands on the disk.
  std::string JournalBytes() {
    wv.ed.journal.Sync();
    std::ifstream in(wv.ed.journal.Path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // What the later start brings back from these bytes.
  SampleState Recovered(const std::string& journal) {
    dir.WriteFile("left.journal", journal);
    const int descriptor = open((dir / "left.journal").c_str(), O_RDONLY);
    EXPECT_TRUE(RecoverJournal(later.ed.undo, descriptor));
    close(descriptor);
    return StateOf(later.ed);
  }
  // The commands of these tests, each state after them.
  std::vector<SampleState> Edit() {
    std::vector<SampleState> states{StateOf(wv.ed)};
    wv.RunScript("key n\nkey N\n");  // the whole sample inverted
    states.push_back(StateOf(wv.ed));
    Mark(1000, 1500);
    wv.RunScript("key DEL\n");
    states.push_back(StateOf(wv.ed));
    wv.RunScript("key L\n");  // a loop type, in no step of its own
    Mark(100, 164);
    states.push_back(StateOf(wv.ed));
    wv.RunScript("key W\n");
    states.push_back(StateOf(wv.ed));
    return states;
  }

  HeadlessEditor later;
  std::string saved;
};

// A crash or a power loss tears the last record anywhere, or damages any
// byte of it: the start after gives the state before it, never a mixed one.
TEST_F(Journal, ATornOrDamagedLastRecordGivesTheStateBeforeIt) {
  const std::vector<SampleState> states = Edit();
  const std::string journal = JournalBytes();
  const size_t last = RecordStarts(journal).back();
  const SampleState before = states[states.size() - 2];
  ASSERT_EQ(Recovered(journal), states.back());
  ASSERT_EQ(Recovered(journal.substr(0, last)), before);
  for (size_t cut = last; cut < journal.size(); ++cut)
    ASSERT_EQ(Recovered(journal.substr(0, cut)), before) << "cut at " << cut;
  for (size_t at = last; at < journal.size(); ++at) {
    std::string damaged = journal;
    damaged[at] = char(damaged[at] ^ (1 << (at % 8)));
    ASSERT_EQ(Recovered(damaged), before) << "bit flipped at " << at;
  }
}

// Undo and redo go on after a recovery as far as the journal holds the
// steps: here all of them, back to the file as loaded.
TEST_F(Journal, UndoAndRedoWorkAfterARecovery) {
  const std::vector<SampleState> states = Edit();
  Recovered(JournalBytes());
  // The steps: the inversion, the cut and the reversal; the loop type went
  // with the cut's state.
  for (const size_t to : {3, 1, 0}) {
    ASSERT_TRUE(StepBack(later.ed.undo));
    EXPECT_EQ(StateOf(later.ed).bytes, states[to].bytes) << "undone to " << to;
    EXPECT_EQ(StateOf(later.ed).values.loopType, states[to].values.loopType) << "undone to " << to;
  }
  EXPECT_FALSE(StepBack(later.ed.undo));
  ASSERT_TRUE(StepForward(later.ed.undo));
  EXPECT_EQ(StateOf(later.ed).bytes, states[1].bytes);
}

// A save removes the journal; an undo past it starts a new one from the
// state as saved, and a redo after that is a step the new journal cannot
// find in its own history: it is made again from the record's bytes.
TEST_F(Journal, ASaveRemovesTheJournalAndStepsPastItStartAnother) {
  const std::vector<SampleState> states = Edit();
  const std::string first = wv.ed.journal.Path();
  ASSERT_TRUE(fs::exists(first));
  wv.RunScript("key s\ntext saved.raw\nkey ENTER\n");
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(wv.ed.journal.Running());
  wv.RunScript("key CTRL-Z\nkey CTRL-Z\n");
  const SampleState undone = StateOf(wv.ed);
  EXPECT_EQ(undone.bytes, states[1].bytes);
  EXPECT_EQ(Recovered(JournalBytes()), undone);
  wv.RunScript("key CTRL-Y\n");
  const SampleState redone = StateOf(wv.ed);
  EXPECT_EQ(Recovered(JournalBytes()), redone);
  EXPECT_EQ(redone.bytes, states[2].bytes);
}

// Past twice the sample and the history's bound the journal starts again
// from a snapshot: its size stays bounded, and it still gives the last state.
TEST_F(Journal, StaysWithinTwiceTheSampleAndTheUndoBound) {
  constexpr int64_t kBound = 20000;
  wv.ed.undo.limitBytes = kBound;
  wv.RunScript("key n\n");
  for (int i = 0; i < 40; ++i) wv.RunScript(i % 2 ? "key N\n" : "key W\n");
  const std::string journal = JournalBytes();
  const int64_t record = kToneLength + 1000;  // one step's record, at most
  EXPECT_LE(int64_t(journal.size()), 2 * kToneLength + kBound + record);
  EXPECT_EQ(Recovered(journal), StateOf(wv.ed));
}

// A journal whose program has gone is asked about after the start-up; yes
// makes it the sample, still unsaved, in a journal of this run's own; no
// keeps it as a file, as an end keeps unsaved work, the sample as it was.
TEST_F(Journal, ALeftJournalIsOfferedBackAndEitherAnswerTakesItAway) {
  const std::vector<SampleState> states = Edit();
  wv.ed.journal.Sync();
  const std::string left =
      (dir / "state" / "wavecarver" / ("20200101-000000-1" + std::string(kJournalEnding)));
  HeadlessEditor next;
  ASSERT_FALSE(next.Start());
  const SampleState asStarted = StateOf(next.ed);
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    fs::copy_file(wv.ed.journal.Path(), left);
    struct stat status;
    ASSERT_EQ(stat(left.c_str(), &status), 0);
    next.Script("");
    try {
      OfferLeftWork(next.ed);
    } catch (const testing::ScriptEnded&) {
    }
    char date[17];
    std::tm local{};
    localtime_r(&status.st_mtime, &local);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local);
    const std::string question = std::string("Recover unsaved work of tone.raw from ") + date + " (Y/N)?";
    EXPECT_EQ(next.TextAt(40 - int(question.size()) / 2, 14, int(question.size()), TextNormal), question);
    next.Script(yes ? "key y\n" : "key n\n");
    OfferLeftWork(next.ed);
    EXPECT_FALSE(fs::exists(left));
    if (yes) {
      EXPECT_EQ(StateOf(next.ed), states.back());
      EXPECT_TRUE(HasUnsavedWork(next.ed.files));
      EXPECT_TRUE(next.ed.journal.Running());
    } else {
      EXPECT_EQ(StateOf(next.ed), asStarted);
      std::vector<std::string> kept;
      for (const auto& entry : fs::directory_iterator(dir / "state" / "wavecarver"))
        if (entry.path().extension() == ".wav") kept.push_back(entry.path().filename().string());
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_TRUE(kept[0].ends_with("-tone.raw.wav")) << kept[0];
      // Named once, over the start-up box.
      const std::string named = "Unsaved work is kept in ";
      EXPECT_NE(next.TextAt(0, 14, 80, TextNormal).find(named), std::string::npos);
      EXPECT_TRUE(TakeUnnamedRecoveries().empty());
    }
  }
}

}  // namespace
}  // namespace wv
