#include "ui/spectrogram_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "document/undo_history.h"
#include "tests/editor_fixture.h"
#include "tests/sample_bytes.h"
#include "ui/input.h"
#include "ui/status_panel.h"
#include "ui/waveform_view.h"

namespace wv {
namespace {

using testing::HeadlessEditor;

constexpr uint16_t kSpeed = 22050;

struct Tone {
  double hz, amplitude;  // amplitude in steps of the byte, 127 at full scale
};

// Bytes holding the sum of the tones, rounded about silence.
std::vector<uint8_t> Tones(const std::vector<Tone>& tones, size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) {
    double v = 128;
    for (const Tone& t : tones) v += t.amplitude * std::sin(2 * std::numbers::pi * t.hz * double(i) / kSpeed);
    bytes[i] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
  }
  return bytes;
}

// Where a frequency belongs: 0 Hz on the band's bottom line, Speed / 2 on its
// top one, in between in proportion.
double LineOf(double hz) { return kSpectrumBottom - hz / (kSpeed / 2.0) * (kSpectrumBottom - kSpectrumTop); }

// How loud a pixel's colour says it is: its place in the colour ramp, none
// for the colours the ramp does not have.
std::optional<int> LevelOf(uint8_t colour) {
  const auto at = std::find(std::begin(kLevelColours), std::end(kLevelColours), colour);
  if (at == std::end(kLevelColours)) return std::nullopt;
  return int(at - std::begin(kLevelColours));
}

class SpectrogramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(wv.Start());
    ed.sample.Speed = kSpeed;
    ed.view.SpectrogramView = true;
  }
  void Show(const std::vector<uint8_t>& bytes, int32_t viewBegin, int32_t viewEnd) {
    testing::LoadBytes(ed, bytes);
    ed.view.ViewBegin = viewBegin, ed.view.ViewEnd = viewEnd;
    RefreshScreen(ed.ui, kRefreshWaveform);
  }
  // The columns the last view showed: one per zoom step inside the sample.
  int Columns(int32_t viewBegin, int32_t viewEnd) const {
    const int32_t zoom = (viewEnd - viewBegin) / 640 + 1;
    return std::clamp((ed.sample.EditLen - viewBegin + zoom - 1) / zoom, 0, 640);
  }
  // The levels of column x, from the band's bottom line up (none where a
  // pixel is not of the ramp).
  std::vector<std::optional<int>> Levels(int x) const {
    std::vector<std::optional<int>> levels;
    for (int y = kSpectrumBottom; y >= kSpectrumTop; --y) levels.push_back(LevelOf(wv.Pixel(x, y)));
    return levels;
  }
  // The middle of the stretch of lines that show column x's loudest level,
  // and whether that stretch is the only one.
  struct Brightest {
    double line;
    bool single;
  };
  Brightest BrightestOf(int x) const {
    std::vector<int> lines;
    int loudest = -1;
    for (int y = kSpectrumTop; y <= kSpectrumBottom; ++y) {
      const std::optional<int> level = LevelOf(wv.Pixel(x, y));
      if (!level || *level < loudest) continue;
      if (*level > loudest) lines.clear(), loudest = *level;
      lines.push_back(y);
    }
    const bool single = lines.back() - lines.front() + 1 == int(lines.size());
    return {(lines.front() + lines.back()) / 2.0, single};
  }

  HeadlessEditor wv;
  Editor& ed = wv.ed;
};

TEST_F(SpectrogramTest, ToneOfOneKilohertzIsBrightestWithinOneRowOfItsLineInEveryColumn) {
  struct Case {
    const char* name;
    double amplitude;
    int32_t viewBegin, viewEnd;  // over a sample of 100,000 bytes
  } cases[] = {
      {"zoom 1 from the sample's start", 127, 0, 639},
      {"zoom 1 in the middle", 127, 50000, 50639},
      {"zoom 4 up to the sample's end", 127, 100000 - 4 * 640, 99999},
      {"the whole sample (zoom 157)", 127, 0, 100000},
      {"a quiet tone, 40 dB down", 1.27, 20000, 20639},
  };
  for (const Case& c : cases) {
    Show(Tones({{1000, c.amplitude}}, 100000), c.viewBegin, c.viewEnd);
    ASSERT_GT(Columns(c.viewBegin, c.viewEnd), 600) << c.name;
    for (int x = 0; x < Columns(c.viewBegin, c.viewEnd); ++x) {
      const Brightest b = BrightestOf(x);
      ASSERT_TRUE(b.single) << c.name << ", column " << x;
      ASSERT_NEAR(b.line, LineOf(1000), 1.0) << c.name << ", column " << x;
    }
  }
}

TEST_F(SpectrogramTest, TwoTonesGiveTwoBandsWithDarknessBetween) {
  struct Case {
    double low, high;
  } cases[] = {{1000, 5000}, {500, 8000}, {3000, 4500}};
  for (const Case& c : cases) {
    Show(Tones({{c.low, 60}, {c.high, 60}}, 30000), 0, 29999);
    const double between = (LineOf(c.low) + LineOf(c.high)) / 2;
    for (int x = 0; x < Columns(0, 29999); ++x) {
      const std::vector<std::optional<int>> levels = Levels(x);
      const int loudest = **std::max_element(levels.begin(), levels.end());
      // Pixels of the legend, whose colours no level has, are left out.
      const auto levelAt = [&](double line) { return LevelOf(wv.Pixel(x, int(std::lround(line)))); };
      const std::string where =
          std::to_string(int(c.low)) + "/" + std::to_string(int(c.high)) + ", column " + std::to_string(x);
      ASSERT_EQ(levelAt(LineOf(c.low)).value_or(loudest), loudest) << "low tone " << where;
      ASSERT_EQ(levelAt(LineOf(c.high)).value_or(loudest), loudest) << "high tone " << where;
      // No more than the rounding of the bytes gives, 48 dB below the tones.
      ASSERT_LE(levelAt(between).value_or(0), 1) << "between " << where;
    }
  }
}

TEST_F(SpectrogramTest, ColoursStepTwelveDecibelsDownFromWhiteAtSixBelowFullScale) {
  // On a bin's own frequency a tone's peak shows undiminished on its line.
  const double hz = 12.0 * kSpeed / kFftSize;
  const int line = int(std::lround(LineOf(hz)));
  struct Case {
    double db;  // of the tone's amplitude against full scale (128)
    Colour colour;
  } cases[] = {
      {-5.5, kWhite},     {-6.5, kYellow},     // the step at -6 dB
      {-17.6, kYellow},   {-18.6, kLightRed},  // -18 dB
      {-29.6, kLightRed}, {-30.6, kRed},       // -30 dB
  };
  for (const Case& c : cases) {
    Show(Tones({{hz, 128 * std::pow(10, c.db / 20)}}, 20000), 5000, 5639);
    EXPECT_EQ(wv.Pixel(320, line), c.colour) << c.db << " dB";
  }
  Show(Tones({}, 20000), 5000, 5639);
  for (int y = kSpectrumTop; y <= kSpectrumBottom; ++y)
    ASSERT_EQ(wv.Pixel(320, y), kBlack) << "silence, line " << y;
}

TEST_F(SpectrogramTest, ViewEndAndTheColumnsDrawnAreTheWaveformsOwn) {
  struct Case {
    int32_t editLen, viewBegin, viewEnd;
  } cases[] = {{0, 0, 0},     {2000, 0, 639},    {2000, 0, 640},
               {500, 0, 639}, {1000, 500, 5000}, {100, 5000, 6000}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = Tones({{2000, 100}}, size_t(c.editLen));
    ed.view.SpectrogramView = false;
    Show(bytes, c.viewBegin, c.viewEnd);
    const int32_t waveformViewEnd = ed.view.ViewEnd, waveformZoom = ed.view.Zoom;
    ed.view.SpectrogramView = true;
    Show(bytes, c.viewBegin, c.viewEnd);
    EXPECT_EQ(ed.view.ViewEnd, waveformViewEnd) << c.editLen << " " << c.viewEnd;
    EXPECT_EQ(ed.view.Zoom, waveformZoom) << c.editLen << " " << c.viewEnd;
    // Columns past the sample keep the empty band: black with its red lines.
    const int columns = Columns(c.viewBegin, c.viewEnd);
    for (int x = std::max(columns, 60); x < 640; ++x) {
      ASSERT_EQ(wv.Pixel(x, kWaveformCentre), kRed) << c.editLen << " column " << x;
      ASSERT_EQ(wv.Pixel(x, kWaveformCentre + 1), kBlack) << c.editLen << " column " << x;
    }
    if (columns > 60) {
      EXPECT_NE(wv.Pixel(columns - 1, int(std::lround(LineOf(2000)))), kBlack) << c.editLen;
    }
  }
}

TEST_F(SpectrogramTest, LegendNamesRoundFrequenciesAtTheirLinesOnTheLeftEdge) {
  struct Case {
    uint16_t speed;
    std::vector<const char*> labels;
    std::vector<double> hz;
  } cases[] = {
      {22050, {"2 kHz", "4 kHz", "6 kHz", "8 kHz", "10 kHz"}, {2000, 4000, 6000, 8000, 10000}},
      {8000, {"1 kHz", "2 kHz", "3 kHz", "4 kHz"}, {1000, 2000, 3000, 4000}},
      {44100, {"5 kHz", "10 kHz", "15 kHz", "20 kHz"}, {5000, 10000, 15000, 20000}},
      {1000, {"100 Hz", "200 Hz", "300 Hz", "400 Hz", "500 Hz"}, {100, 200, 300, 400, 500}},
  };
  for (const Case& c : cases) {
    ed.sample.Speed = c.speed;
    Show(Tones({}, 10000), 0, 639);
    for (size_t i = 0; i < c.labels.size(); ++i) {
      const int length = int(std::strlen(c.labels[i]));
      std::vector<int> tops;
      for (int line = kSpectrumTop; line + 8 <= kSpectrumBottom + 1; ++line)
        if (wv.TextAtLine(0, line, length, kLegendColour) == c.labels[i]) tops.push_back(line);
      ASSERT_EQ(tops.size(), 1u) << c.speed << " " << c.labels[i];
      const double line = kSpectrumBottom - c.hz[i] / (c.speed / 2.0) * (kSpectrumBottom - kSpectrumTop);
      // Centred on its line, held inside the band at the top.
      EXPECT_NEAR(tops[0] + 4, std::max(line, kSpectrumTop + 4.0), 1.0) << c.speed << " " << c.labels[i];
    }
  }
}

TEST_F(SpectrogramTest, HighlightLeavesThePictureAsItWasWhereItGoes) {
  Show(Tones({{1000, 120}, {6000, 20}}, 40000), 0, 40000);
  ed.view.Pos = -100000;  // no pointer line
  const auto picture = wv.machine.video.planes;
  const auto drawn = [&picture](int x, int y) {
    const size_t byte = size_t(y * kBytesPerLine + x / 8);
    uint8_t colour = 0;
    for (size_t p = 0; p < 4; ++p) colour |= uint8_t(((picture[p][byte] >> (7 - x % 8)) & 1) << p);
    return colour;
  };
  // The highlight shows where it lies, and what it left shows as drawn.
  const auto expectHighlight = [&](int first, int last, const char* what) {
    for (int x = 0; x < 640; ++x)
      for (int y = kWaveformTop; y <= kWaveformBottom; ++y) {
        const bool inside = x >= first && x <= last;
        ASSERT_EQ(wv.Pixel(x, y), inside ? drawn(x, y) | kBlue : drawn(x, y))
            << what << ", " << x << "," << y;
      }
  };
  struct Case {
    const char* what;
    int32_t fromBegin, fromEnd, toBegin, toEnd;
  } cases[] = {
      {"moved right", 6000, 12000, 9000, 15000},
      {"moved left", 6000, 12000, 3000, 7000},
      {"shrunk", 6000, 12000, 7000, 9000},
      {"elsewhere", 6000, 12000, 20000, 30000},
  };
  for (const Case& c : cases) {
    RefreshScreen(ed.ui, kRefreshWaveform);
    ed.sample.AreaBegin = c.fromBegin, ed.sample.AreaEnd = c.fromEnd;
    UpdateAreaAndPointer(ed.ui);
    ed.sample.AreaBegin = c.toBegin, ed.sample.AreaEnd = c.toEnd;
    UpdateAreaAndPointer(ed.ui);
    expectHighlight(ColumnOf(ed.ui, c.toBegin), ColumnOf(ed.ui, c.toEnd), c.what);
  }
  // A press in the band takes the highlight off the whole picture.
  ClearAreaHighlight(ed.ui);
  expectHighlight(-1, -1, "cleared");
}

TEST_F(SpectrogramTest, EveryRedrawOfTheBandDrawsItUntilGOrHBringsTheWaveformBack) {
  ed.view.SpectrogramView = false;
  testing::LoadBytes(ed, Tones({{2000, 100}}, 50000));
  ed.firstEvent = false;
  const std::vector<uint8_t> bytes = testing::GetBytes(ed, 0, 50000);
  // Column 320 shows the spectrogram: the tone's line lit, no waveform pixel
  // (plane 1 alone) anywhere in it.
  const auto spectrogram = [&] {
    for (int y = kSpectrumTop; y <= kSpectrumBottom; ++y)
      if (wv.Pixel(320, y) == kGreen) return false;
    return wv.Pixel(320, int(std::lround(LineOf(2000)))) != kBlack;
  };
  struct Step {
    const char* events;
    bool shown;
  } steps[] = {
      {"key g\n", true},      {"key i\n", true},         {"key u\n", true}, {"key v\n", true},
      {"key n\n", true},      {"key r\n", true},         {"key D\n", true},  // an effect
      {"key CTRL-Z\n", true}, {"key F1\nkey x\n", true}, {"key m\n", true}, {"key h\n", false},
      {"key g\n", true},      {"key g\n", false},
  };
  for (const Step& s : steps) {
    wv.RunScript(s.events);
    EXPECT_EQ(ed.view.SpectrogramView, s.shown) << s.events;
    EXPECT_EQ(spectrogram(), s.shown) << s.events;
  }
  EXPECT_TRUE(ed.view.EnvelopeView) << "h only brought the waveform back";
  EXPECT_EQ(testing::GetBytes(ed, 0, 50000), bytes);
  EXPECT_FALSE(SampleChanged(ed.undo)) << "g records no step";
}

TEST_F(SpectrogramTest, KeyWaitingStopsTheRedrawUntilTheNextWait) {
  testing::LoadBytes(ed, Tones({{1000, 100}}, 10000));
  ed.view.ViewBegin = 0, ed.view.ViewEnd = 10000;
  wv.machine.keyboard.KeyDown('x', 0x2D);
  RefreshScreen(ed.ui, kRefreshWaveform);
  EXPECT_TRUE(ed.screen.DrawInterrupted);
  EXPECT_EQ(ed.view.ViewEnd, 10000);
  const int line = int(std::lround(LineOf(1000)));
  EXPECT_EQ(wv.Pixel(320, line), kBlack);
  wv.machine.keyboard.Clear();
  wv.Script("key a\n");
  EXPECT_EQ(WaitEvent(ed.ui), 'a');
  EXPECT_FALSE(ed.screen.DrawInterrupted);
  EXPECT_EQ(ed.view.ViewEnd, 9984);
  EXPECT_EQ(wv.Pixel(320, line), kWhite);
}

}  // namespace
}  // namespace wv
