#include "effects/loop_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "document/undo_history.h"
#include "shell/dispatcher.h"
#include "sound/play_commands.h"
#include "tests/editor_fixture.h"
#include "tests/sample_bytes.h"
#include "tests/sound_fixture.h"
#include "ui/screen.h"

namespace wv {
namespace {

using testing::GetBytes;
using testing::HeadlessEditor;
using testing::LoadBytes;
using testing::PutBytes;
using testing::RandomBytes;
using testing::ScriptEnded;
using testing::SoundEditor;
using Bytes = std::vector<uint8_t>;

constexpr int32_t kPage = 65536;
constexpr const char* kTooLong = "Crossfade too long! Press a key...";

std::string Typed(int32_t length) { return "text " + std::to_string(length) + "\nkey ENTER\n"; }

// The whole store, so that a test sees every byte a command may touch.
Bytes Store(Editor& ed) { return GetBytes(ed, 0, ed.sample.StoreCapacity); }

// The rule itself: byte AreaEnd − L + i becomes ((L − i)·a + (i + 1)·b)
// / (L + 1), rounded half up, b the byte L before it in front of Area Begin.
Bytes Crossfaded(const Bytes& store, int32_t areaBegin, int32_t areaEnd, int32_t length) {
  Bytes out = store;
  for (int64_t i = 0; i < length; ++i) {
    const int64_t a = store[size_t(areaEnd - length + i)], b = store[size_t(areaBegin - length + i)];
    const int64_t twice = 2 * ((length - i) * a + (i + 1) * b) + (length + 1);
    out[size_t(areaEnd - length + i)] = uint8_t(twice / (2 * (length + 1)));
  }
  return out;
}

// Tone bytes: 128 + 100·sin(2πi/period), rounded.
Bytes Sine(int32_t count, double period) {
  Bytes bytes(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    bytes[size_t(i)] = uint8_t(std::lround(128 + 100 * std::sin(2 * std::numbers::pi * i / period)));
  return bytes;
}

int LargestStep(const Bytes& bytes, int32_t begin, int32_t end) {
  int largest = 0;
  for (int32_t i = begin + 1; i < end; ++i)
    largest = std::max(largest, std::abs(int(bytes[size_t(i)]) - int(bytes[size_t(i - 1)])));
  return largest;
}

struct Area {
  int32_t begin, end;
};

// Random bytes over 30 EMS pages, an area marked and the length typed to
// the prompt: the store after X, and after X undone and redone.
struct CrossfadeRun {
  Bytes before, after, undone, redone;
};

CrossfadeRun RunCrossfade(Area area, int32_t length, uint32_t seed) {
  HeadlessEditor wv({"/E"});
  EXPECT_FALSE(wv.Start());
  Editor& ed = wv.ed;
  LoadBytes(ed, RandomBytes(30 * kPage + 300, seed));
  ed.sample.AreaBegin = area.begin, ed.sample.AreaEnd = area.end;
  CrossfadeRun run;
  run.before = Store(ed);
  wv.Script(Typed(length));
  DispatchCommand(ed, 'X');
  run.after = Store(ed);
  EXPECT_EQ(ed.undo.undoSteps.size(), 1u);
  EXPECT_TRUE(SampleChanged(ed.undo));
  EXPECT_TRUE(StepBack(ed.undo));
  run.undone = Store(ed);
  EXPECT_TRUE(StepForward(ed.undo));
  run.redone = Store(ed);
  EXPECT_EQ(ed.sample.AreaBegin, area.begin);
  EXPECT_EQ(ed.sample.AreaEnd, area.end);
  return run;
}

// Every byte by the rule, for lengths of every size, across page ends, and
// where L + 1 has many divisors so that many bytes mix exactly half-way.
TEST(Crossfade, MixesTheAreasEndIntoTheBytesBeforeItsBeginByTheRule) {
  struct Case {
    Area area;
    int32_t length;
  } cases[] = {
      {{1000, 1100}, 1},
      {{1000, 1100}, 2},
      {{1000, 1100}, 100},                       // the whole area
      {{1000, 5000}, 1000},                      // the whole of what lies before it
      {{17 * kPage + 3, 19 * kPage - 5}, 9},     // both sides across a page end
      {{11 * kPage + 77, 23 * kPage}, 720719},   // L + 1 = 720720
      {{5 * kPage, 16 * kPage + 5}, 5 * kPage},  // five pages mixed with five others
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.area.begin) + "-" + std::to_string(c.area.end) + " L " +
                 std::to_string(c.length));
    const CrossfadeRun run = RunCrossfade(c.area, c.length, uint32_t(c.length));
    EXPECT_TRUE(run.after == Crossfaded(run.before, c.area.begin, c.area.end, c.length));
    EXPECT_TRUE(run.undone == run.before);
    EXPECT_TRUE(run.redone == run.after);
  }
}

// A tone whose period does not divide the area clicks where the loop comes
// round: the step from the area's last byte to its first, as the loop test
// plays it, is many times the tone's own. Crossfaded, it is one of the
// tone's steps.
TEST(Crossfade, TakesTheClickOutOfTheSeamTheLoopTestPlays) {
  struct Case {
    std::vector<std::string> switches;
    double period;
    Area area;
    int32_t length;
  } cases[] = {
      {{"/X1"}, 37.3, {3000, 3983}, 400},
      {{"/X1"}, 80.6, {2500, 9007}, 2000},
      {{"/X1", "/E"}, 53.9, {kPage - 700, kPage + 2123}, 600},  // across a page end of EMS
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    const Bytes tone = Sine(c.area.end + 1000, c.period);
    const int step = LargestStep(tone, 0, int32_t(tone.size()));
    // The seams in the device log: the loop test plays the 20000 bytes
    // before Area End (from 0 when there are fewer), then the area again
    // and again, so each seam follows a whole number of areas.
    const auto seam = [&c, &tone](bool crossfaded) {
      SoundEditor wv(c.switches);
      LoadBytes(wv.ed, tone);
      wv.ed.sample.AreaBegin = c.area.begin, wv.ed.sample.AreaEnd = c.area.end;
      if (crossfaded) {
        wv.Script(Typed(c.length));
        DispatchCommand(wv.ed, 'X');
      }
      const Bytes played = GetBytes(wv.ed, c.area.begin, c.area.end - c.area.begin);
      wv.Script("wait 2000\nkey x\n");
      PlayCommand(wv.ed.player, 'e');
      const size_t leadIn = size_t(c.area.end - std::max(c.area.end - 20000, int32_t(0)));
      const size_t areaLength = played.size();
      EXPECT_GT(wv.log.size(), leadIn + 2 * areaLength) << "the loop came round at least twice";
      int largest = 0;
      for (size_t at = leadIn; at < wv.log.size(); at += areaLength) {
        EXPECT_EQ(wv.log[at - 1], played.back());
        EXPECT_EQ(wv.log[at], played.front());
        largest = std::max(largest, std::abs(int(wv.log[at]) - int(wv.log[at - 1])));
      }
      return largest;
    };
    EXPECT_GE(seam(false), 4 * step);
    EXPECT_LE(seam(true), 1.1 * step);
  }
}

TEST(Crossfade, RefusalsChangeNothingAndOnlyTooLongSaysSo) {
  struct Case {
    const char* what;
    Area area;  // begin −1: none marked
    const char* events;
    const char* message;
  } cases[] = {
      {"no area, nothing asked", {-1, -1}, "", nullptr},
      {"a length of 0", {1000, 1500}, "text 0\nkey ENTER\n", nullptr},
      {"a length below 0", {1000, 1500}, "text -5\nkey ENTER\n", nullptr},
      {"ESC", {1000, 1500}, "text 20\nkey ESC\n", nullptr},
      {"longer than what lies before the area", {300, 2000}, "text 301\nkey ENTER\n", kTooLong},
      {"longer than the area", {1000, 1500}, "text 501\nkey ENTER\n", kTooLong},
      {"an area at the start of the sample", {0, 1500}, "text 1\nkey ENTER\n", kTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessEditor wv;
    ASSERT_FALSE(wv.Start());
    Editor& ed = wv.ed;
    LoadBytes(ed, RandomBytes(3000, 7));
    ed.sample.AreaBegin = c.area.begin, ed.sample.AreaEnd = c.area.end;
    const Bytes before = Store(ed);
    wv.Script(c.events);
    bool waited = false;
    try {
      DispatchCommand(ed, 'X');
    } catch (const ScriptEnded&) {
      waited = true;
    }
    EXPECT_EQ(waited, c.message != nullptr) << "a refusal with a message waits for its key";
    if (c.message) {
      const std::string text = c.message;
      EXPECT_EQ(wv.TextAt(40 - int(text.size()) / 2, 14, int(text.size()), TextNormal), text);
    }
    EXPECT_TRUE(Store(ed) == before);
    EXPECT_EQ(ed.sample.AreaBegin, c.area.begin);
    EXPECT_EQ(ed.sample.AreaEnd, c.area.end);
    EXPECT_TRUE(ed.undo.undoSteps.empty());
    EXPECT_FALSE(SampleChanged(ed.undo));
  }
}

// Rising zero crossings (s[i − 1] < 128 ≤ s[i]) of this sample: 1, 5 and 8.
const Bytes kCrossings = {100, 140, 150, 120, 110, 130, 200, 90, 128, 60};

TEST(ZeroCrossings, MoveTheAreasEndsOrThePointerToTheNearestRisingOne) {
  struct Case {
    const char* what;
    Bytes bytes;
    Area area;  // begin −1: none marked
    int32_t pos;
    Area areaAfter;
    int32_t posAfter;
  } cases[] = {
      {"the earlier of two as near", kCrossings, {-1, -1}, 3, {-1, -1}, 1},
      {"one byte ahead", kCrossings, {-1, -1}, 4, {-1, -1}, 5},
      {"one byte behind", kCrossings, {-1, -1}, 6, {-1, -1}, 5},
      {"from the start", kCrossings, {-1, -1}, 0, {-1, -1}, 1},
      {"from the end", kCrossings, {-1, -1}, 10, {-1, -1}, 8},
      {"a byte of 128 is the crossing's", kCrossings, {-1, -1}, 7, {-1, -1}, 8},
      {"on one already", kCrossings, {-1, -1}, 5, {-1, -1}, 5},
      {"both ends, the pointer stays", kCrossings, {3, 7}, 4, {1, 8}, 4},
      {"ends on crossings stay", kCrossings, {5, 8}, 4, {5, 8}, 4},
      {"an end at the sample's end", kCrossings, {2, 10}, 4, {1, 8}, 4},
      {"both ends to the same one", kCrossings, {4, 6}, 2, {5, 5}, 2},
      {"none: nothing moves", {200, 100, 50, 20, 10}, {1, 3}, 4, {1, 3}, 4},
      {"none: the pointer stays", {200, 100, 50, 20, 10}, {-1, -1}, 2, {-1, -1}, 2},
      {"one byte has none", {100}, {-1, -1}, 1, {-1, -1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessEditor wv;
    ASSERT_FALSE(wv.Start());
    Editor& ed = wv.ed;
    LoadBytes(ed, c.bytes);
    ed.sample.AreaBegin = c.area.begin, ed.sample.AreaEnd = c.area.end;
    ed.view.Pos = c.pos;
    const Bytes before = Store(ed);
    DispatchCommand(ed, 'Z');
    EXPECT_EQ(ed.sample.AreaBegin, c.areaAfter.begin);
    EXPECT_EQ(ed.sample.AreaEnd, c.areaAfter.end);
    EXPECT_EQ(ed.view.Pos, c.posAfter);
    EXPECT_TRUE(Store(ed) == before);
    EXPECT_TRUE(ed.undo.undoSteps.empty());
    EXPECT_FALSE(SampleChanged(ed.undo));
  }
}

// Crossings at the end of EMS page 16 (its last byte below 128, page 17's
// first at 128 or above) and 1000 bytes later; no others for pages around.
TEST(ZeroCrossings, AreFoundAcrossPageEndsOfEmsBothWays) {
  const int32_t first = 17 * kPage, second = first + 1000;
  struct Case {
    int32_t pos, posAfter;
  } cases[] = {
      {first - 3 * kPage, first},  // ahead over pages
      {first - 1, first},         {first + 499, first},
      {first + 500, first},                                      // as near as the second: the earlier
      {first + 501, second},      {second + 3 * kPage, second},  // behind over pages
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    HeadlessEditor wv({"/E"});
    ASSERT_FALSE(wv.Start());
    Editor& ed = wv.ed;
    Bytes bytes(size_t(20 * kPage), 200);
    bytes[size_t(first - 1)] = bytes[size_t(second - 1)] = 100;
    LoadBytes(ed, bytes);
    ed.view.Pos = c.pos;
    DispatchCommand(ed, 'Z');
    EXPECT_EQ(ed.view.Pos, c.posAfter);
    ed.sample.AreaBegin = c.pos, ed.sample.AreaEnd = c.pos + 10;
    DispatchCommand(ed, 'Z');
    EXPECT_EQ(ed.sample.AreaBegin, c.posAfter);
    EXPECT_TRUE(GetBytes(ed, 0, 20 * kPage) == bytes);
  }
}

}  // namespace
}  // namespace wv
