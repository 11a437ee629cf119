/*
 * Runs effects by their command codes and compares the resulting bytes with tables or with a plain
 * restatement of the rule. The tables are tried as a whole sample and as marked areas over page
 * ends, and a changing effect must undo and redo as one step. Longer random samples then cover
 * many EMS pages. Answers to prompts are queued as a script before the effect runs, because it
 * waits for them inside the call.
 */
#include "effects/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "document/undo_history.h"
#include "effects/scale_to_peak.h"
#include "tests/editor_fixture.h"
#include "tests/sample_bytes.h"

namespace wv {
namespace {

using testing::GetBytes;
using testing::HeadlessEditor;
using testing::LoadBytes;
using testing::PutBytes;
using testing::RandomBytes;
using Bytes = std::vector<uint8_t>;

// One effect over a range: the range's bytes before and after, and the two
// bytes that follow the range (read by the filters, never written).
struct EffectCase {
  // The effect's key, a character such as 'F', which also begins the name shown when a check
  // fails.
  CommandCode code;
  Bytes input;
  // Must be as long as input; where the two are equal, the effect is also expected to leave no
  // undo step.
  Bytes expected;
  Bytes following = {128, 128};
  const char* script = "";  // answers to the effect's prompt
};

// Labels a failure with the code, the input bytes and any answers, since many cases share the same
// check.
std::string Name(const EffectCase& c) {
  std::string name(1, char(c.code));
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on " " + string.
  for (const uint8_t b : c.input) name.append(" ").append(std::to_string(b));
  return name + (c.script[0] ? std::string(" / ") + c.script : "");
}

// Most rows work on the distance from 128 and truncate toward zero. 'F' scales the largest
// distance to 128: 96 and 160 are both 32 away, so they become 0 and 256, clipped to 255. 'J' at
// 150 percent turns 200 into 72 * 1.5 + 128 = 236, and 127 stays 127 because -1.5 becomes -1. 'I'
// shifts by the midpoint of lowest and highest: 10 and 200 give 105, so 23 is added. 'J' refuses
// 0, 901 and negative numbers.
const EffectCase kAmplitudeCases[] = {
    {'!', {0, 127, 128, 255}, {0, 0, 128, 128}},
    {'"', {255, 100, 128, 63}, {192, 64, 128, 0}},
    {'#', {255, 100, 128}, {224, 96, 128}},
    {'$', {0x8F, 0x7F, 128}, {0x80, 0x70, 128}},
    {'A', {0, 127, 128, 255}, {128, 255, 0, 127}},
    {'F', {96, 160, 128}, {0, 255, 128}},
    {'F', {192, 64, 129, 127}, {255, 0, 130, 126}},
    {'F', {128, 130}, {128, 255}},
    {'F', {128, 128, 128}, {128, 128, 128}},  // no peak: left alone
    {'J', {200, 28, 127}, {236, 0, 127}, {128, 128}, "text 150\nkey ENTER\n"},
    {'J', {255, 0, 129}, {255, 0, 137}, {128, 128}, "text 900\nkey ENTER\n"},
    {'J', {0, 77, 255}, {0, 77, 255}, {128, 128}, "text 100\nkey ENTER\n"},
    {'J', {127, 126}, {128, 127}, {128, 128}, "text 50\nkey ENTER\n"},
    {'J', {10, 200}, {10, 200}, {128, 128}, "text 0\nkey ENTER\n"},
    {'J', {10, 200}, {10, 200}, {128, 128}, "text 901\nkey ENTER\n"},
    {'J', {10, 200}, {10, 200}, {128, 128}, "text -5\nkey ENTER\n"},
    {'J', {10, 200}, {10, 200}, {128, 128}, "text 150\nkey ESC\n"},
    {'I', {10, 200, 100}, {33, 223, 123}},
    {'I', {0, 255}, {1, 255}},
    {'B', {128, 145, 146, 255, 127, 0}, {0, 0, 1, 55, 56, 120}},
    {'D', {0, 255, 128, 127}, {32, 223, 128, 128}},
    {'E', {0, 200, 128, 127}, {0, 224, 128, 127}},
    {'N', {0, 1, 127, 128, 129, 255}, {255, 255, 129, 128, 127, 1}},
    {'K', {5, 6, 7}, {5, 6, 7}},
};

// 'C', 'H' and 'R' compute a byte from itself and the two after it, so the last bytes of a range
// depend on the following ones. 'C' averages: the last byte of 100, 130, 160 before 10, 20 becomes
// (160 + 10 + 20) / 3 = 63. 'H' on 128, 178, 128 gives 0 - 2 * 50 + 0 = -100, stored as 28. 'R'
// adds that difference to the byte's own distance.
const EffectCase kFilterCases[] = {
    {'C', {100}, {130}, {130, 160}},
    {'C', {255}, {254}, {255, 254}},
    {'C', {77, 77, 77}, {77, 77, 77}, {77, 77}},
    {'C', {100, 130, 160}, {130, 100, 63}, {10, 20}},
    {'H', {128}, {28}, {178, 128}},
    {'H', {0}, {1}, {255, 0}},
    {'H', {77, 77, 77}, {128, 128, 128}, {77, 77}},
    {'H', {128, 178, 128}, {28, 178, 128}, {128, 128}},
    {'R', {148}, {228}, {108, 148}},
    {'R', {228}, {255}, {28, 228}},
    {'R', {148, 108, 148}, {228, 48, 168}, {128, 128}},
    {'O', {0, 0, 5, 250, 240, 0, 7}, {0, 0, 0, 0, 0, 0, 7}},
    {'O', {0, 0, 50, 0, 60, 0}, {0, 0, 0, 0, 0, 0}},
    {'O', {0, 20, 0}, {0, 20, 0}},
    {'O', {0, 100, 150}, {0, 100, 150}},
    {'O', {5, 0, 0}, {5, 0, 0}, {250, 250}},  // a run at the end clears nothing past it
    {'O', {5, 0, 0}, {5, 0, 0}, {100, 0}},
    {'O', {0, 9, 210, 5, 0, 50, 0}, {0, 0, 0, 0, 0, 50, 0}},  // resumes past the stopping zero
};

// Each value equals its index, so a reversed copy shows where every byte came from. Beyond 256
// bytes the values would repeat.
Bytes Ascending(int count) {
  Bytes bytes;
  for (int i = 0; i < count; ++i) bytes.push_back(uint8_t(i));
  return bytes;
}

// Byte i of n scaled by i/(n − 1), (n − 1 − i)/(n − 1), or the ramp's
// percentage, truncated toward zero and clipped.
const EffectCase kPositionCases[] = {
    {'(', {228, 28, 228, 28}, {128, 95, 194, 28}},
    {'(', {0, 255}, {128, 255}},
    {'(', {200}, {128}},  // one byte takes the ramp's start
    {')', {228, 28, 228, 28}, {228, 62, 161, 128}},
    {')', {200}, {200}},
    {'V',
     {228, 28, 228, 28, 228},
     {128, 28, 255, 0, 255},
     {128, 128},
     "text 0\nkey ENTER\ntext 400\nkey ENTER\n"},
    {'V', {228, 28, 228, 28}, {138, 115, 144, 108}, {128, 128}, "text 10\nkey ENTER\ntext 20\nkey ENTER\n"},
    {'V', {129, 0, 255}, {132, 0, 128}, {128, 128}, "text 400\nkey ENTER\ntext 0\nkey ENTER\n"},
    {'V', {127, 126, 129}, {128, 127, 128}, {128, 128}, "text 50\nkey ENTER\ntext 50\nkey ENTER\n"},
    // Refused: the second percentage is not asked for after a bad first.
    {'V', {10, 200}, {10, 200}, {128, 128}, "text 401\nkey ENTER\n"},
    {'V', {10, 200}, {10, 200}, {128, 128}, "text -1\nkey ENTER\n"},
    {'V', {10, 200}, {10, 200}, {128, 128}, "key ESC\n"},
    {'V', {10, 200}, {10, 200}, {128, 128}, "text 50\nkey ENTER\ntext 401\nkey ENTER\n"},
    {'V', {10, 200}, {10, 200}, {128, 128}, "text 50\nkey ENTER\nkey ESC\n"},
    {'W', {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}},
    {'W', {7, 9}, {9, 7}},
    {'W', {42}, {42}},
    {'W', Ascending(17), {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},  // past one word
};

// An effect that changed bytes is one step: undone, the input is back, and
// redone, the result; one that changed none left no step.
void ExpectOneStepBackAndForth(Editor& ed, const EffectCase& c, int32_t at) {
  const int32_t count = int32_t(c.input.size());
  // Decided from the table and not from the sample, so an effect that records a step without
  // changing a byte fails here.
  const bool changed = c.input != c.expected;
  ASSERT_EQ(ed.undo.undoSteps.size(), changed ? 1u : 0u) << Name(c);
  if (!changed) return;
  // Undo comes first and redo second, so the sample ends as the effect left it.
  ASSERT_TRUE(StepBack(ed.undo)) << Name(c);
  EXPECT_EQ(GetBytes(ed, at, count), c.input) << Name(c);
  ASSERT_TRUE(StepForward(ed.undo)) << Name(c);
  EXPECT_EQ(GetBytes(ed, at, count), c.expected) << Name(c);
}

void ExpectWholeSample(const EffectCase& c) {
  HeadlessEditor wv;
  ASSERT_FALSE(wv.Start());
  Editor& ed = wv.ed;
  LoadBytes(ed, c.input);
  // Taken before the effect, because the codes in the tables must change neither the length nor
  // the room.
  const int32_t length = ed.sample.EditLen, room = ed.sample.EditFree;
  // These bytes lie past the sample's end: the filters read them there, but the length does not
  // grow.
  PutBytes(ed, length, c.following);
  wv.Script(c.script);
  ApplyEffect(ed.sample, ed.undo, ed.ui, c.code);
  EXPECT_EQ(GetBytes(ed, 0, length), c.expected) << Name(c);
  EXPECT_EQ(GetBytes(ed, length, 2), c.following) << Name(c);
  EXPECT_EQ(ed.sample.EditLen, length) << Name(c);
  EXPECT_EQ(ed.sample.EditFree, room) << Name(c);
  EXPECT_EQ(ed.sample.AreaBegin, -1) << Name(c);
  // Comes last, since stepping back and forth rewrites the bytes compared above.
  ExpectOneStepBackAndForth(ed, c, 0);
}

// The range as a marked area at begin, inside a longer sample: the bytes
// on both sides stay as they were.
void ExpectArea(const EffectCase& c, const std::vector<std::string>& args, int32_t begin) {
  HeadlessEditor wv(args);
  ASSERT_FALSE(wv.Start());
  Editor& ed = wv.ed;
  const int32_t count = int32_t(c.input.size());
  // The filler 0x55 surrounds the range, with 50 bytes behind it, so a write outside the area
  // shows up as another value.
  LoadBytes(ed, Bytes(size_t(begin + count + 50), 0x55));
  PutBytes(ed, begin, c.input);
  PutBytes(ed, begin + count, c.following);
  // An arbitrary Pos, which the effect must leave alone.
  ed.sample.AreaBegin = begin, ed.sample.AreaEnd = begin + count, ed.view.Pos = 3;
  wv.Script(c.script);
  ApplyEffect(ed.sample, ed.undo, ed.ui, c.code);
  // Reads the byte just before the area, so begin must be at least 1.
  EXPECT_EQ(FastReadByte(ed.sample, begin - 1), 0x55) << Name(c);
  EXPECT_EQ(GetBytes(ed, begin, count), c.expected) << Name(c);
  EXPECT_EQ(GetBytes(ed, begin + count, 2), c.following) << Name(c);
  EXPECT_EQ(ed.sample.AreaBegin, begin) << Name(c);
  EXPECT_EQ(ed.sample.AreaEnd, begin + count) << Name(c);
  EXPECT_EQ(ed.view.Pos, 3) << Name(c);
  ExpectOneStepBackAndForth(ed, c, begin);
}

template <size_t N>
void ExpectEveryPlacement(const EffectCase (&cases)[N]) {
  // The page placements start two bytes before a page end. An input of three bytes or more crosses
  // it itself, while for a shorter one the following bytes reach the next page, which tests the
  // reads past the range.
  for (const EffectCase& c : cases) {
    ExpectWholeSample(c);
    ExpectArea(c, {}, 100);
    // Over the boundary of two conventional pages, and of two EMS pages,
    // which are never addressable together.
    ExpectArea(c, {}, 65534);
    ExpectArea(c, {"/E"}, 17 * 65536 - 2);
  }
}

TEST(AmplitudeEffects, RewriteEachByteOfTheRange) { ExpectEveryPlacement(kAmplitudeCases); }

TEST(FilterEffects, ReadPastTheRangeButWriteOnlyInIt) { ExpectEveryPlacement(kFilterCases); }

TEST(PositionEffects, RewriteEachByteByWhereItLies) { ExpectEveryPlacement(kPositionCases); }

// Every byte at every peak there can be, against the rule itself, over
// lengths and starts that reach the ends of a vector loop.
TEST(AmplitudeEffects, MaximumVolumeScalesEveryByteAtEveryPeakByTheRule) {
  // The buffer holds the 256 byte values three times, plus one byte in front, so each value is met
  // at several positions.
  constexpr int kBytes = 256;
  for (int16_t peak = 1; peak <= kFullScale; ++peak) {
    Bytes bytes(3 * kBytes + 1);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i);
    // Starts one byte into the buffer, which gives an odd offset and leaves bytes[0] to show any
    // write before the start.
    ScaleToPeak(bytes.data() + 1, int32_t(bytes.size()) - 1, peak);
    EXPECT_EQ(bytes[0], 0) << "the byte before is left alone";
    for (size_t i = 1; i < bytes.size(); ++i) {
      const int x = int(uint8_t(i)) - 128;
      // Byte 127 is -1, so at peak 3 it becomes -128 / 3 = -42 and is stored as 86; rounding down
      // would give 85.
      const int expected = std::clamp(x * 128 / peak + 128, 0, 255);  // / truncates toward zero
      ASSERT_EQ(bytes[i], expected) << "byte " << int(uint8_t(i)) << " at peak " << peak;
    }
  }
}

int Deviation(int b) { return b - 128; }
// Limited to 127 either way, so adding 128 gives 1 to 255 and never 0. For 0, 255, 0 the sum is
// -510, which becomes -127 and is stored as 1.
int SecondDifference(int a, int b, int c) {
  return std::clamp(Deviation(a) - 2 * Deviation(b) + Deviation(c), -127, 127);
}

TEST(FilterEffects, MatchTheThreeTapRulesOverManyPagesOfEms) {
  struct Filter {
    CommandCode code;
    // Takes the byte itself and the two after it, in that order.
    std::function<int(int, int, int)> tap;
  } filters[] = {
      {'C', [](int a, int b, int c) { return (a + b + c) / 3; }},
      {'H', [](int a, int b, int c) { return SecondDifference(a, b, c) + 128; }},
      {'R', [](int a, int b,
               int c) { return std::clamp(Deviation(a) + SecondDifference(a, b, c) + 128, 0, 255); }},
  };
  // Twenty full pages and a part of one, so that the sample reaches well into the expanded pages.
  const int32_t length = 20 * 65536 + 300;
  const Bytes sample = RandomBytes(size_t(length), 21);
  struct Range {
    // The first range starts five bytes before page 16 and runs over several page ends, the second
    // stays inside page 15, and the third is the whole sample.
    int32_t begin, end;
  } ranges[] = {{16 * 65536 - 5, 19 * 65536 + 7}, {15 * 65536 + 1, 16 * 65536 - 1}, {0, length}};
  for (const Filter& f : filters) {
    for (const Range& r : ranges) {
      HeadlessEditor wv({"/E"});
      ASSERT_FALSE(wv.Start());
      Editor& ed = wv.ed;
      LoadBytes(ed, sample);
      // A range from 0 is left unmarked, which makes the effect take the whole sample.
      if (r.begin != 0) ed.sample.AreaBegin = r.begin, ed.sample.AreaEnd = r.end;
      ApplyEffect(ed.sample, ed.undo, ed.ui, f.code);
      Bytes expected = sample;
      expected.resize(sample.size() + 2, 128);  // the store past the end holds silence
      // Can work in place because p only rises: the bytes at p + 1 and p + 2 still have their old
      // values when they are read.
      for (int32_t p = r.begin; p < r.end; ++p)
        expected[size_t(p)] =
            uint8_t(f.tap(sample[size_t(p)], expected[size_t(p) + 1], expected[size_t(p) + 2]));
      expected.resize(sample.size());
      EXPECT_TRUE(GetBytes(ed, 0, length) == expected) << char(f.code) << " " << r.begin << "-" << r.end;
    }
  }
}

// The ramp's rule in whole numbers: byte i of the n in [begin, end) scaled by
// (from·(n − 1) + (to − from)·i) / (100·(n − 1)), truncated toward zero.
Bytes Ramped(const Bytes& sample, int32_t begin, int32_t end, int64_t from, int64_t to) {
  Bytes out = sample;
  // At least 1, so that a one-byte range does not divide by zero; its only byte then takes the
  // from percentage.
  const int64_t span = std::max(end - begin - 1, 1);
  for (int32_t p = begin; p < end; ++p) {
    const int64_t x = int64_t(sample[size_t(p)]) - 128;
    // Multiplies everything before the single division, so there is just one truncation. For the
    // second of the four bytes 228, 28, 228, 28 in a fade from 0 to 100: -100 * 100 / 300 = -33,
    // stored as 95. The products pass 32 bits on long ranges, hence int64_t.
    const int64_t scaled = x * (from * span + (to - from) * (p - begin)) / (100 * span);
    out[size_t(p)] = uint8_t(std::clamp<int64_t>(scaled + 128, 0, 255));
  }
  return out;
}

struct Range {
  int32_t begin, end;
};

// Marked (or the whole sample, from 0), the effect run on a long sample
// over EMS pages; the whole sample after it.
Bytes AfterEffect(const Bytes& sample, Range r, CommandCode code, const std::string& answers = "") {
  HeadlessEditor wv({"/E"});
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_FALSE(wv.Start());
  Editor& ed = wv.ed;
  LoadBytes(ed, sample);
  // With begin 0 nothing is marked and r.end is ignored, so a range from 0 must be the whole
  // sample.
  if (r.begin != 0) ed.sample.AreaBegin = r.begin, ed.sample.AreaEnd = r.end;
  wv.Script(answers);
  ApplyEffect(ed.sample, ed.undo, ed.ui, code);
  return GetBytes(ed, 0, int32_t(sample.size()));
}

TEST(PositionEffects, FadesAndRampsFollowTheRuleOverManyPagesOfEms) {
  // The two fades are the ramps 0 to 100 and 100 to 0, so one rule checks them together with 'V'.
  // The others cover the limit of 400 both ways, an uneven pair and a constant gain.
  struct Ramp {
    CommandCode code;
    int from, to;
  } ramps[] = {{'(', 0, 100},  {')', 100, 0},   {'V', 0, 400}, {'V', 400, 0},
               {'V', 37, 263}, {'V', 150, 150}, {'V', 399, 1}};
  const int32_t length = 20 * 65536 + 300;
  const Bytes sample = RandomBytes(size_t(length), 24);
  // The second range's n − 1 = 720720 has many divisors: its gain meets many
  // fractions exactly.
  const Range ranges[] = {{16 * 65536 - 5, 19 * 65536 + 7}, {65536 - 3, 65536 - 3 + 720721}, {0, length}};
  for (const Ramp& ramp : ramps) {
    // Only 'V' asks for percentages, first the start and then the end; the fades get an empty
    // script.
    const std::string answers = ramp.code != 'V'
                                    ? ""
                                    : "text " + std::to_string(ramp.from) + "\nkey ENTER\ntext " +
                                          std::to_string(ramp.to) + "\nkey ENTER\n";
    for (const Range& r : ranges)
      EXPECT_TRUE(AfterEffect(sample, r, ramp.code, answers) ==
                  Ramped(sample, r.begin, r.end, ramp.from, ramp.to))
          << char(ramp.code) << " " << ramp.from << "-" << ramp.to << " over " << r.begin << "-" << r.end;
  }
}

TEST(PositionEffects, ReverseMirrorsTheRangeOverManyPagesOfEms) {
  const int32_t length = 20 * 65536 + 300;
  const Bytes sample = RandomBytes(size_t(length), 25);
  // An odd count across three page ends, two whole chunks that meet, all.
  const Range ranges[] = {{16 * 65536 - 5, 19 * 65536 + 8}, {3, 3 + 2 * 65536 + 2}, {0, length}};
  for (const Range& r : ranges) {
    Bytes expected = sample;
    // Both ends are exclusive at r.end, so the bytes around the range must stay in place, and with
    // an odd count the middle one does too.
    std::reverse(expected.begin() + r.begin, expected.begin() + r.end);
    EXPECT_TRUE(AfterEffect(sample, r, 'W') == expected) << r.begin << "-" << r.end;
  }
}

// Keeps the first byte and every other one after it, so an odd count gives one more than half: 11
// bytes leave 6.
Bytes EverySecond(const Bytes& bytes, size_t begin, size_t end) {
  Bytes out;
  for (size_t i = begin; i < end; i += 2) out.push_back(bytes[i]);
  return out;
}

TEST(DoubleSpeed, HalvesTheWholeSample) {
  // The new length is half the old, rounded down: 11 becomes 5 although six bytes are packed, and
  // a single byte leaves an empty sample. Marking everything gives the same result as marking
  // nothing.
  struct Case {
    int32_t length;
    bool selectAll;
    int32_t newLength;
  } cases[] = {
      {10, false, 5}, {11, false, 5}, {1, false, 0}, {10, true, 5}, {20 * 65536 + 3, false, 10 * 65536 + 1}};
  for (const Case& c : cases) {
    HeadlessEditor wv({"/E"});
    ASSERT_FALSE(wv.Start());
    Editor& ed = wv.ed;
    const Bytes sample = RandomBytes(size_t(c.length), 31);
    LoadBytes(ed, sample);
    if (c.selectAll) ed.sample.AreaBegin = 0, ed.sample.AreaEnd = c.length;
    // Starts on the last old byte, which lies past the new end in most cases; the effect does not
    // pull Pos back.
    ed.view.Pos = c.length - 1;
    const int32_t room = ed.sample.EditFree;
    ApplyEffect(ed.sample, ed.undo, ed.ui, 'G');
    // The packed bytes, the last of which may lie just past the new end; the
    // rest of the old bytes stay in the store.
    Bytes expected = EverySecond(sample, 0, sample.size());
    expected.insert(expected.end(), sample.begin() + std::ptrdiff_t(expected.size()), sample.end());
    EXPECT_TRUE(GetBytes(ed, 0, c.length) == expected) << c.length;
    EXPECT_EQ(ed.sample.EditLen, c.newLength) << c.length;
    // The halved sample returns no bytes to the room counter.
    EXPECT_EQ(ed.sample.EditFree, room) << c.length;
    EXPECT_LE(ed.view.ViewEnd, c.newLength) << c.length;
    // A marked whole sample stays marked, with its end moved to the new length; without marks none
    // appear.
    EXPECT_EQ(ed.sample.AreaBegin, c.selectAll ? 0 : -1) << c.length;
    EXPECT_EQ(ed.sample.AreaEnd, c.selectAll ? c.newLength : -1) << c.length;
    EXPECT_EQ(ed.view.Pos, c.length - 1) << c.length;
  }
}

TEST(DoubleSpeed, PacksAnAreaAndClosesTheGapBehindIt) {
  struct Case {
    int32_t length, begin, end;
  } cases[] = {{100, 10, 21}, {100, 90, 100}, {20 * 65536, 16 * 65536 - 7, 19 * 65536 + 4}};
  for (const Case& c : cases) {
    HeadlessEditor wv({"/E"});
    ASSERT_FALSE(wv.Start());
    Editor& ed = wv.ed;
    const Bytes sample = RandomBytes(size_t(c.length), 32);
    LoadBytes(ed, sample);
    ed.sample.AreaBegin = c.begin, ed.sample.AreaEnd = c.end, ed.view.Pos = 5;
    const int32_t room = ed.sample.EditFree;
    ApplyEffect(ed.sample, ed.undo, ed.ui, 'G');
    // An area rounds up, unlike the whole sample: 10 to 21 holds 11 bytes and keeps 6, so 5 are
    // given up and a length of 100 becomes 95.
    const int32_t kept = (c.end - c.begin + 1) / 2, newLength = c.length - (c.end - c.begin - kept);
    Bytes expected(sample.begin(), sample.begin() + c.begin);
    const Bytes packed = EverySecond(sample, size_t(c.begin), size_t(c.end));
    expected.insert(expected.end(), packed.begin(), packed.end());
    expected.insert(expected.end(), sample.begin() + c.end, sample.end());
    expected.resize(size_t(c.length), 128);  // the bytes given up leave silence
    EXPECT_TRUE(GetBytes(ed, 0, c.length) == expected) << c.begin;
    EXPECT_EQ(ed.sample.EditLen, newLength) << c.begin;
    EXPECT_EQ(ed.sample.AreaBegin, c.begin) << c.begin;
    // The area shrinks with its content and still covers exactly the packed bytes.
    EXPECT_EQ(ed.sample.AreaEnd, c.begin + kept) << c.begin;
    EXPECT_EQ(ed.sample.EditFree, room) << c.begin;
    EXPECT_LE(ed.view.ViewEnd, newLength) << c.begin;
    EXPECT_EQ(ed.view.Pos, 5) << c.begin;
  }
}

TEST(ApplyEffect, CodesThatNameNoEffectLeaveTheScreenAndTheSampleAlone) {
  HeadlessEditor wv;
  ASSERT_FALSE(wv.Start());
  const Bytes sample = RandomBytes(1000, 22);
  LoadBytes(wv.ed, sample);
  // A copy made after loading, so that any drawing by an unknown code shows as a difference.
  const auto planes = wv.machine.video.planes;
  // Codes between and around the effect keys, and 2000, which does not fit in a char and must not
  // be cut down to one that names an effect.
  for (const CommandCode code : {CommandCode(' ' + 5), CommandCode('@'), CommandCode('['), CommandCode('x'),
                                 CommandCode('~'), CommandCode(2000)}) {
    ApplyEffect(wv.ed.sample, wv.ed.undo, wv.ed.ui, code);
    EXPECT_TRUE(wv.machine.video.planes == planes) << code;
  }
  EXPECT_EQ(GetBytes(wv.ed, 0, 1000), sample);
}

TEST(ApplyEffect, EmptyRangeChangesNothing) {
  HeadlessEditor wv;
  ASSERT_FALSE(wv.Start());
  const Bytes sample = RandomBytes(100, 23);
  LoadBytes(wv.ed, sample);
  // The end lies before the begin, so the range holds less than nothing; a loop or a length taken
  // from the difference has to cope with -20.
  wv.ed.sample.AreaBegin = 60, wv.ed.sample.AreaEnd = 40;
  // None of these codes asks a question, so no script is needed.
  for (const CommandCode code : {'!', 'A', 'F', 'I', 'B', 'C', 'H', 'R', 'G', 'O'})
    ApplyEffect(wv.ed.sample, wv.ed.undo, wv.ed.ui, code);
  // Compares two bytes beyond the sample as well, which must still be silence.
  Bytes expected = sample;
  expected.insert(expected.end(), {128, 128});
  EXPECT_EQ(GetBytes(wv.ed, 0, 102), expected);
  EXPECT_EQ(wv.ed.sample.EditLen, 100);
}

}  // namespace
}  // namespace wv
