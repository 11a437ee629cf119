// Notes of the equal-tempered scale, A-4 = 440 Hz, named as trackers name
// them: a letter, '-' or '#', and the octave (C-4, A#3).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace wv {

// Notes are counted in semitones from C-0 (16.35 Hz): A-4 is 57, B-9 119.
constexpr int kLowestNote = 0;
constexpr int kHighestNote = 119;

struct NearestNote {
  int note;
  int cents;  // -50 ... +49
};

// The note a frequency lies nearest to, and how far off it is in rounded
// cents; nothing for a frequency more than half a semitone outside C-0...B-9.
std::optional<NearestNote> NearestNoteTo(double frequency);

double NoteFrequency(int note);

// "C-4", "C#4", ... "B-4".
std::string NoteName(int note);

// A note as typed: a letter A-G (either case), then '-', nothing, '#' or 'b',
// then the octave 0-9, blanks around it allowed ("C-4", "A#3", "Db5", "e2").
// Nothing for any other text or a note outside C-0...B-9 ("Cb0").
std::optional<int> ParseNoteName(std::string_view text);

}  // namespace wv
