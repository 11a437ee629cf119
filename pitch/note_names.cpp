/*
 * Converts between frequencies, note numbers and typed or printed names. Each conversion goes
 * through one number, semitones above C-0, whose quotient by 12 is the octave and whose remainder
 * is the place within it. The functions share constants but no state.
 */
#include "pitch/note_names.h"

#include <cctype>
#include <cmath>

namespace wv {

namespace {

constexpr double kConcertPitch = 440.0;  // A-4
constexpr int kConcertNote = 57;
constexpr int kSemitonesPerOctave = 12;
constexpr int kCentsPerSemitone = 100;
constexpr int kHalfSemitone = kCentsPerSemitone / 2;

// The letters' names with their accidental, C first.
constexpr const char* kNames[kSemitonesPerOctave] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                     "F#", "G-", "G#", "A-", "A#", "B-"};
// Semitones above C of the letters A to G.
constexpr int kLetterSemitones[] = {9, 11, 0, 2, 4, 5, 7};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<NearestNote> NearestNoteTo(double frequency) {
  // Written as a negation so that NaN is turned away too.
  if (!(frequency > 0) || !std::isfinite(frequency)) return std::nullopt;
  // Cents above C-0, rounded first, so that +49.6 becomes the next note's -50.
  const double cents =
      kCentsPerSemitone * (kSemitonesPerOctave * std::log2(frequency / kConcertPitch) + kConcertNote);
  constexpr int kLowestCents = kLowestNote * kCentsPerSemitone - kHalfSemitone;
  constexpr int kHighestCents = kHighestNote * kCentsPerSemitone + kHalfSemitone - 1;
  // Tested before rounding so that lround and int only see small values; the cent of slack leaves
  // the exact limits to the rounded test.
  if (!(cents > kLowestCents - 1 && cents < kHighestCents + 1)) return std::nullopt;
  const int rounded = int(std::lround(cents));
  if (rounded < kLowestCents || rounded > kHighestCents) return std::nullopt;
  // Measured from -50, the dividend is never negative: 5750 gives note 58 at -50 cents, 5749 gives
  // note 57 at +49.
  const int note = (rounded - kLowestCents) / kCentsPerSemitone;
  return NearestNote{note, rounded - note * kCentsPerSemitone};
}

double NoteFrequency(int note) {
  return kConcertPitch * std::exp2(double(note - kConcertNote) / kSemitonesPerOctave);
}

// The note must not be negative, or the remainder would index before the table. 57 gives entry 9
// and octave 4, "A-4".
std::string NoteName(int note) {
  return kNames[note % kSemitonesPerOctave] + std::to_string(note / kSemitonesPerOctave);
}

std::optional<int> ParseNoteName(std::string_view text) {
  text = Trimmed(text);
  if (text.size() < 2 || text.size() > 3) return std::nullopt;
  const char letter = char(std::toupper(static_cast<unsigned char>(text.front())));
  if (letter < 'A' || letter > 'G') return std::nullopt;
  int semitone = kLetterSemitones[letter - 'A'];
  if (text.size() == 3) {
    switch (text[1]) {
      case '-':
        break;
      case '#':
        ++semitone;
        break;
      case 'b':
        --semitone;
        break;
      default:
        return std::nullopt;
    }
  }
  const char octave = text.back();
  if (octave < '0' || octave > '9') return std::nullopt;
  // An accidental may cross the octave: "B#4" gives 48 + 12 = 60, the same as C-5, while "B#9"
  // gives 120 and is refused below.
  const int note = (octave - '0') * kSemitonesPerOctave + semitone;
  if (note < kLowestNote || note > kHighestNote) return std::nullopt;
  return note;
}

}  // namespace wv
