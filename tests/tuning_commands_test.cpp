// Pitch (P) and Tune to a note (T) as the user runs them: the message the
// sample's pitch is shown in, and the whole sample resampled to a note.
#include "files/tuning_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "files/sample_file.h"
#include "pitch/note_names.h"
#include "pitch/pitch_detector.h"
#include "shell/dispatcher.h"
#include "shell/state_json.h"
#include "shell/undo_commands.h"
#include "testing/pitched_tones.h"
#include "tests/file_fixture.h"
#include "tests/sample_bytes.h"
#include "ui/status_panel.h"

namespace wv {
namespace {

using testing::CentsBetween;
using testing::ToneBytes;
using testing::Waveform;

constexpr const char* kNoPitch = "No pitch found! Press a key...";
constexpr const char* kNoRoom = "No room for the sample at that note! Press a key...";
constexpr int16_t kMessageRow = 14;

std::vector<uint8_t> Joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Tuning : public testing::InScratchDirectory {
 protected:
  void SetUp() override { Start(); }

  // The sample is bytes at speed, no area marked, the view fitted to its
  // zoom as a redraw fits it.
  void Use(const std::vector<uint8_t>& bytes, uint16_t speed) {
    testing::LoadBytes(wv.ed, bytes);
    wv.ed.sample.Speed = speed;
    wv.ed.sample.AreaBegin = wv.ed.sample.AreaEnd = -1;
    RefreshScreen(wv.ed.ui, kRefreshWaveform);
  }
  // P, left waiting for its key: the row its message is on.
  std::string PitchShown() {
    EXPECT_FALSE(WithEvents("", [&] { DispatchCommand(wv.ed, 'P'); })) << "no wait for a key";
    return wv.TextAt(0, kMessageRow, 80, TextNormal);
  }
  // What stands where text would be shown as a message.
  std::string MessageShown(const std::string& text) {
    return wv.TextAt(40 - int(text.size()) / 2, kMessageRow, int(text.size()), TextNormal);
  }
  // The note named in the row a pitch message is on, or the row.
  static std::string NoteShown(const std::string& row) {
    const size_t pitch = row.find("Pitch: "), note = row.find(" Hz, ", pitch);
    if (pitch == std::string::npos || note == std::string::npos ||
        row.find(" cents  Press a key...", note) == std::string::npos)
      return row;
    return row.substr(note + 5, 3);
  }
  // T with the typed name: false when it waited for more (a message's key).
  bool Tune(const std::string& typed) {
    return WithEvents("text " + typed + "\nkey ENTER\n", [&] { DispatchCommand(wv.ed, 'T'); });
  }
  std::vector<uint8_t> Bytes() { return testing::GetBytes(wv.ed, 0, wv.ed.sample.EditLen); }
};

TEST_F(Tuning, PitchShowsTheFundamentalAsANoteUntilAKeyAndChangesNothing) {
  const std::vector<uint8_t> a4 = ToneBytes(Waveform::Sawtooth, 440, 8000, 4000);
  const std::vector<uint8_t> e4 = ToneBytes(Waveform::Square, 329.63, 8000, 4000);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    uint16_t speed;
    int32_t areaBegin, areaEnd;  // -1: none
    const char* shown;
  } cases[] = {
      {"sine", ToneBytes(Waveform::Sine, 261.63, 22050, 22050), 22050, -1, -1,
       "Pitch: 261.63 Hz, C-4 +0 cents  Press a key..."},
      {"square", ToneBytes(Waveform::Square, 100, 11025, 11025), 11025, -1, -1,
       "Pitch: 100.00 Hz, G-2 +35 cents  Press a key..."},
      {"high sawtooth", ToneBytes(Waveform::Sawtooth, 4000, 11025, 11025), 11025, -1, -1,
       "Pitch: 4000.00 Hz, B-7 +21 cents  Press a key..."},
      // The same bytes played at another speed are another note.
      {"sine played faster", ToneBytes(Waveform::Sine, 261.63, 22050, 22050), 44100, -1, -1,
       "Pitch: 523.26 Hz, C-5 +0 cents  Press a key..."},
      {"the area's tone", Joined(a4, e4), 8000, 4000, 8000, "Pitch: 329.63 Hz, E-4 +0 cents  Press a key..."},
      {"noise", testing::RandomBytes(8000, 3), 8000, -1, -1, kNoPitch},
      {"silence", std::vector<uint8_t>(8000, 128), 8000, -1, -1, kNoPitch},
      {"no sample", {}, 8000, -1, -1, kNoPitch},
      {"an area of a period and a half", a4, 8000, 100, 127, kNoPitch},
      {"an empty area", a4, 8000, 100, 100, kNoPitch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Use(c.bytes, c.speed);
    wv.ed.sample.AreaBegin = c.areaBegin, wv.ed.sample.AreaEnd = c.areaEnd;
    const std::string state = StateJson(wv.ed);
    PitchShown();
    EXPECT_EQ(MessageShown(c.shown), c.shown);
    EXPECT_EQ(StateJson(wv.ed), state);
    EXPECT_TRUE(Bytes() == c.bytes);
    EXPECT_TRUE(wv.ed.undo.undoSteps.empty()) << "an undo step";
    EXPECT_FALSE(SampleChanged(wv.ed.undo));
  }
}

TEST_F(Tuning, PitchMessageGoesWithTheKeyThatEndsIt) {
  Use(ToneBytes(Waveform::Sine, 440, 8000, 8000), 8000);
  ASSERT_TRUE(WithEvents("key x\n", [&] { DispatchCommand(wv.ed, 'P'); }));
  const std::string shown = "Pitch: 440.00 Hz, A-4 +0 cents  Press a key...";
  EXPECT_NE(MessageShown(shown), shown);
}

// A key typed ahead cut the last redraw short (T, then P at once): its rest
// must not be drawn over the message while P waits.
TEST_F(Tuning, PitchMessageStaysOverAnInterruptedRedraw) {
  Use(ToneBytes(Waveform::Sine, 440, 8000, 8000), 8000);
  wv.ed.screen.DrawInterrupted = true;
  PitchShown();
  const std::string shown = "Pitch: 440.00 Hz, A-4 +0 cents  Press a key...";
  EXPECT_EQ(MessageShown(shown), shown);
}

// Rendered from a General MIDI sound font by fluidsynth, as a sample maker
// would record an instrument: each note held for a second.
class RealInstruments : public Tuning {
 protected:
  static constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  static constexpr int kRate = 22050;
  static constexpr int kTicksPerSecond = 960;  // at the file's 480 a beat and 120 beats a minute
  static constexpr double kNoteSeconds = 1, kGapSeconds = 0.5;

  static bool Installed(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
  }
  static std::string VariableLength(uint32_t n) {
    std::string bytes(1, char(n & 0x7F));
    while (n >>= 7) bytes.insert(bytes.begin(), char(0x80 | (n & 0x7F)));
    return bytes;
  }
  static std::string BigEndian(uint32_t v, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += char(v >> (8 * i));
    return out;
  }
  // A standard MIDI file: the program, then each note for a second and a gap.
  static std::string MidiFile(int program, const std::vector<int>& notes) {
    std::string track = VariableLength(0) + "\xC0" + char(program);
    for (const int note : notes) {
      track += VariableLength(0) + "\x90" + char(note) + char(100);
      track += VariableLength(uint32_t(kTicksPerSecond * kNoteSeconds)) + "\x80" + char(note) + char(0);
      track += VariableLength(uint32_t(kTicksPerSecond * kGapSeconds)) + "\xB0" + char(123) + char(0);
    }
    track += VariableLength(0) + "\xFF\x2F" + char(0);
    return "MThd" + BigEndian(6, 4) + BigEndian(0, 2) + BigEndian(1, 2) + BigEndian(480, 2) + "MTrk" +
           BigEndian(uint32_t(track.size()), 4) + track;
  }
};

TEST_F(RealInstruments, PitchNamesTheNotePlayed) {
  if (!Installed("fluidsynth") || !Installed("sox") || !std::filesystem::exists(kSoundFont))
    GTEST_SKIP()
        << "fluidsynth, sox and timgm6mb-soundfont are needed to render instruments (./test installs them)";
  // General MIDI programs, and MIDI note numbers (60 is C-4) within each one's range.
  const struct {
    int program;
    const char* name;
    std::vector<int> notes;
  } instruments[] = {
      {0, "piano", {36, 57, 76}},         {6, "harpsichord", {43, 62, 81}}, {11, "vibraphone", {57, 69, 84}},
      {24, "nylon guitar", {40, 52, 64}}, {33, "bass", {28, 36, 43}},       {40, "violin", {55, 69, 88}},
      {42, "cello", {36, 50, 62}},        {56, "trumpet", {57, 71, 76}},    {60, "French horn", {43, 57, 64}},
      {65, "alto sax", {50, 62, 71}},     {68, "oboe", {62, 71, 76}},       {71, "clarinet", {50, 64, 76}},
      {73, "flute", {64, 76, 88}},
  };
  constexpr int kMidiNoteOfC0 = 12;
  for (const auto& instrument : instruments) {
    SCOPED_TRACE(instrument.name);
    dir.WriteFile("notes.mid", MidiFile(instrument.program, instrument.notes));
    // What the synthesizer's sound library leaves in the temporary directory
    // stays in the scratch one.
    const std::string render = "TMPDIR=\"$PWD\" fluidsynth -ni -q -R 0 -C 0 -r " + std::to_string(kRate) +
                               " -F played.wav " + kSoundFont +
                               " notes.mid >/dev/null 2>&1 && sox played.wav -c 1 notes.wav norm -1";
    ASSERT_EQ(std::system(render.c_str()), 0) << render;
    wv.ed.sample.EditLen = 0;
    wv.ed.sample.EditFree = wv.ed.sample.StoreCapacity;
    wv.ed.sample.FileName = "notes.wav";
    ASSERT_TRUE(WithEvents("", [&] { ReadSampleFile(wv.ed.files); }));
    ASSERT_EQ(wv.ed.sample.Speed, kRate);
    for (size_t i = 0; i < instrument.notes.size(); ++i) {
      const std::string note = NoteName(instrument.notes[i] - kMidiNoteOfC0);
      SCOPED_TRACE(note);
      wv.ed.sample.AreaBegin = int32_t(double(i) * (kNoteSeconds + kGapSeconds) * kRate);
      wv.ed.sample.AreaEnd = wv.ed.sample.AreaBegin + int32_t(kNoteSeconds * kRate);
      EXPECT_EQ(NoteShown(PitchShown()), note);
    }
  }
}

// The pitch P finds after T, in cents from the note.
double CentsFromNote(Editor& ed, int note) {
  const int32_t begin = AreaMarked(ed.sample) ? ed.sample.AreaBegin : 0;
  const int32_t end = AreaMarked(ed.sample) ? ed.sample.AreaEnd : ed.sample.EditLen;
  const std::optional<double> hz =
      FundamentalFrequency(testing::GetBytes(ed, begin, end - begin), ed.sample.Speed);
  return hz ? CentsBetween(*hz, NoteFrequency(note)) : 1e9;
}

TEST_F(Tuning, TuneResamplesSoThatPitchFindsTheNoteAndUndoGivesTheBytesBack) {
  const std::vector<uint8_t> c4 = ToneBytes(Waveform::Sawtooth, 261.63, 22050, 11025);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    uint16_t speed;
    int32_t areaBegin, areaEnd;
    const char* typed;
    double hz;  // the tone's
  } cases[] = {
      {"up a sixth", c4, 22050, -1, -1, "A-4", 261.63},
      {"a few cents", ToneBytes(Waveform::Sine, 436, 8000, 8000), 8000, -1, -1, "A-4", 436},
      {"sharp by name", ToneBytes(Waveform::Square, 430, 8000, 8000), 8000, -1, -1, "C#5", 430},
      {"flat by name, lower case", ToneBytes(Waveform::Square, 100, 11025, 11025), 11025, -1, -1, "db3", 100},
      {"down five octaves", ToneBytes(Waveform::Sawtooth, 3000, 44100, 4410), 44100, -1, -1, "C-2", 3000},
      {"the area's tone",
       Joined(ToneBytes(Waveform::Sine, 880, 8000, 4000), ToneBytes(Waveform::Sine, 330, 8000, 4000)), 8000,
       4000, 8000, "A-4", 330},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Use(c.bytes, c.speed);
    wv.ed.sample.AreaBegin = c.areaBegin, wv.ed.sample.AreaEnd = c.areaEnd;
    wv.ed.view.Pos = 1000;
    const int note = *ParseNoteName(c.typed);
    const double factor = c.hz / NoteFrequency(note);
    ASSERT_TRUE(Tune(c.typed));
    EXPECT_EQ(wv.ed.sample.Speed, c.speed);
    EXPECT_NEAR(wv.ed.sample.EditLen, double(c.bytes.size()) * factor, 1.0);
    EXPECT_NEAR(wv.ed.view.Pos, 1000 * factor, 0.5);
    if (c.areaBegin >= 0) {
      EXPECT_NEAR(wv.ed.sample.AreaBegin, c.areaBegin * factor, 0.5);
      EXPECT_NEAR(wv.ed.sample.AreaEnd, c.areaEnd * factor, 0.5);
    }
    EXPECT_LE(std::abs(CentsFromNote(wv.ed, note)), 2.0);
    EXPECT_EQ(NoteShown(PitchShown()), NoteName(note));
    EXPECT_EQ(wv.ed.undo.undoSteps.size(), 1u);
    Undo(wv.ed);
    EXPECT_TRUE(Bytes() == c.bytes) << "undo gives back the original bytes";
    EXPECT_EQ(wv.ed.sample.Speed, c.speed);
    EXPECT_EQ(wv.ed.sample.AreaBegin, c.areaBegin);
    EXPECT_EQ(wv.ed.view.Pos, 1000);
    EXPECT_FALSE(SampleChanged(wv.ed.undo));
    wv.ed.undo.redoSteps.clear();
  }
}

TEST_F(Tuning, TuneRefusalsChangeNothing) {
  const std::vector<uint8_t> tone = ToneBytes(Waveform::Sine, 440, 8000, 8000);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* events;
    int32_t editFree;     // -1: as loaded
    const char* message;  // null: none, and no wait for a key
  } cases[] = {
      {"ESC", tone, "text A-4\nkey ESC\n", -1, nullptr},
      {"no note by that name", tone, "text H-4\nkey ENTER\n", -1, nullptr},
      {"nothing typed", tone, "key ENTER\n", -1, nullptr},
      {"a note above B-9", tone, "text B#9\nkey ENTER\n", -1, nullptr},
      {"noise", testing::RandomBytes(8000, 5), "text A-4\nkey ENTER\n", -1, kNoPitch},
      {"silence", std::vector<uint8_t>(8000, 128), "text A-4\nkey ENTER\n", -1, kNoPitch},
      {"an octave down without the room", tone, "text A-3\nkey ENTER\n", 7999, kNoRoom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Use(c.bytes, 8000);
    wv.ed.sample.AreaBegin = 10, wv.ed.sample.AreaEnd = 8000;
    if (c.editFree >= 0) wv.ed.sample.EditFree = c.editFree;
    const std::string state = StateJson(wv.ed);
    const bool ran = WithEvents(c.events, [&] { DispatchCommand(wv.ed, 'T'); });
    EXPECT_EQ(ran, c.message == nullptr);
    if (c.message) {
      EXPECT_EQ(MessageShown(c.message), c.message);
    }
    EXPECT_EQ(StateJson(wv.ed), state);
    EXPECT_TRUE(Bytes() == c.bytes);
    EXPECT_TRUE(wv.ed.undo.undoSteps.empty());
  }
}

}  // namespace
}  // namespace wv
