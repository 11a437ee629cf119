/*
 * Checks the conversions between frequencies, note numbers and note names. Notes count semitones
 * from C-0, so the number is 12 * octave + semitone: A-4 is 4 * 12 + 9 = 57, and the range ends
 * with B-9 at 119. The last test ties the conversions together by taking every note through name
 * and frequency and back.
 */
#include "pitch/note_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace wv {
namespace {

// An octave is 1200 cents and doubles the frequency; a semitone is 100 cents.
double CentsAway(double hz, double cents) { return hz * std::exp2(cents / 1200); }

TEST(NearestNoteTo, NamesTheNoteAndRoundedCentsFromMinusFiftyToPlusFortyNine) {
  const double a4 = 440, c0 = NoteFrequency(0), b9 = NoteFrequency(119);
  const struct {
    double hz;
    int note, cents;
  } cases[] = {
      {a4, 57, 0},
      {261.63, 48, 0},
      {CentsAway(a4, 12.4), 57, 12},
      {CentsAway(a4, -12.6), 57, -13},
      {CentsAway(a4, 49.4), 57, 49},
      {CentsAway(a4, 49.6), 58, -50},  // rounds to +50: the next note's -50
      {CentsAway(a4, -50), 57, -50},
      {CentsAway(a4, -50.6), 56, 49},
      {c0, 0, 0},
      {CentsAway(c0, -49.6), 0, -50},
      {CentsAway(b9, 49.4), 119, 49},
      {440.0 / 16, 9, 0},
  };
  // Cents are rounded before the note is settled: -50.6 from A-4 is 49.4 above note 56, so it
  // gives 56 and 49.
  for (const auto& c : cases) {
    const std::optional<NearestNote> found = NearestNoteTo(c.hz);
    ASSERT_TRUE(found.has_value()) << c.hz;
    EXPECT_EQ(found->note, c.note) << c.hz;
    EXPECT_EQ(found->cents, c.cents) << c.hz;
  }
}

TEST(NearestNoteTo, NothingOutsideOctavesZeroToNine) {
  // The first two round to notes -1 and 120, just outside the range; zero and negative values have
  // no logarithm.
  const double outside[] = {
      CentsAway(NoteFrequency(0), -50.6),      CentsAway(NoteFrequency(119), 49.6),     0, -440, 1e300,
      std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  for (const double hz : outside) EXPECT_FALSE(NearestNoteTo(hz).has_value()) << hz;
}

TEST(NoteName, LetterAccidentalOrDashAndOctave) {
  const struct {
    int note;
    const char* name;
  } cases[] = {{0, "C-0"},  {1, "C#0"},  {4, "E-0"},  {46, "A#3"},
               {48, "C-4"}, {57, "A-4"}, {71, "B-5"}, {119, "B-9"}};
  for (const auto& c : cases) EXPECT_EQ(NoteName(c.note), c.name);
}

TEST(ParseNoteName, TakesTheNamesAsTypedAndRefusesTheRest) {
  // An empty note means refused. Accidentals may cross the octave, so B#3 is 47 + 1 = 48, but Cb0
  // and B#9 leave the range. The flat sign must be a small b, and a dash may not follow an
  // accidental.
  const struct {
    const char* typed;
    std::optional<int> note;
  } cases[] = {
      {"C-4", 48}, {"A#3", 46},  {"Db5", 61},  {"c-4", 48},  {"C4", 48},  {" e2 ", 28},
      {"B#3", 48}, {"Cb4", 47},  {"B-9", 119}, {"C-0", 0},   {"Cb0", {}}, {"B#9", {}},
      {"H-4", {}}, {"C-10", {}}, {"C#", {}},   {"", {}},     {"C-x", {}}, {"C--4", {}},
      {"Cx4", {}}, {"DB5", {}},  {"4", {}},    {"C#-4", {}}, {"A 4", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNoteName(c.typed), c.note) << c.typed;
}

TEST(NoteNames, EveryNoteRoundTrips) {
  for (int note = kLowestNote; note <= kHighestNote; ++note) {
    EXPECT_EQ(ParseNoteName(NoteName(note)), note);
    const std::optional<NearestNote> nearest = NearestNoteTo(NoteFrequency(note));
    ASSERT_TRUE(nearest.has_value()) << note;
    EXPECT_EQ(nearest->note, note);
    EXPECT_EQ(nearest->cents, 0);
  }
  // Fixes the absolute pitch, which a round trip alone would not reveal as shifted.
  EXPECT_DOUBLE_EQ(NoteFrequency(57), 440);
}

}  // namespace
}  // namespace wv
