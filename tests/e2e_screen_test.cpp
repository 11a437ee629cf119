#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "frontends/wav_file.h"
#include "machine/video_adapter.h"
#include "tests/picture_file.h"
#include "tests/run_wv.h"

namespace wv {
namespace {

using testing::Picture;
using testing::ReadPng;
using testing::RunWv;
using testing::ScratchDirectory;

TEST(EndToEnd, FreshStartShowsTheBandsBoxesAndStartUpBox) {
  ScratchDirectory dir;
  const auto run = RunWv(dir, {}, "screenshot start.png\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const Picture p = ReadPng((dir / "start.png").string());
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 350);
  struct Band {
    int y, colour;
  } bands[] = {{0, 7},   {8, 7},   {9, 8},   {10, 8},   {11, 0},   {15, 0},  {16, 4}, {112, 4},
               {208, 4}, {209, 0}, {214, 0}, {215, 15}, {216, 15}, {217, 7}, {349, 7}};
  // Columns clear of text, boxes and the start-up box.
  for (const Band& b : bands)
    for (int x : {4, 639}) EXPECT_EQ(p.Colour(x, b.y), b.colour) << "line " << b.y << " column " << x;
  EXPECT_EQ(p.Colour(4, 60), 0) << "waveform band background";
  // The start-up box: cells 15..65 x 6..21, fill one pixel beyond, white then dark grey edges.
  EXPECT_EQ(p.Colour(119, 47), 7);
  EXPECT_EQ(p.Colour(528, 176), 7);
  EXPECT_EQ(p.Colour(118, 100), 15);
  EXPECT_EQ(p.Colour(117, 100), 15);
  EXPECT_EQ(p.Colour(529, 100), 8);
  EXPECT_EQ(p.Colour(530, 100), 8);
  EXPECT_EQ(p.Colour(300, 177), 8);
  EXPECT_EQ(p.Colour(300, 178), 8);
  // STOP box (cells 2..7, 36..40) raised: white left edge, grey fill.
  EXPECT_EQ(p.Colour(14, 300), 15);
  EXPECT_EQ(p.Colour(20, 289), 7);
}

TEST(EndToEnd, MonochromeModeShowsA480LinePicture) {
  ScratchDirectory dir;
  const auto run = RunWv(dir, {"/M"}, "screenshot start.png\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const Picture p = ReadPng((dir / "start.png").string());
  EXPECT_EQ(p.width, 640);
  EXPECT_EQ(p.height, 480);
}

// Half a second of a full-scale 1 kHz tone, then half a second of silence,
// at 22050 Hz: g shows the tone on the line of 1 kHz and black after it.
TEST(EndToEnd, SpectrogramShowsTheToneItsLegendTheHighlightAndThePointer) {
  ScratchDirectory dir;
  {
    WavWriter wav;
    ASSERT_TRUE(wav.Open((dir / "tone.wav").string(), 22050));
    std::vector<int16_t> sound(22050);
    for (size_t i = 0; i < sound.size() / 2; ++i)
      sound[i] = int16_t(256 * std::lround(127 * std::sin(2 * std::numbers::pi * 1000 * double(i) / 22050)));
    wav.Write(sound.data(), sound.size());
    ASSERT_TRUE(wav.Close());
  }
  // The view of all 22050 bytes has zoom 35: 630 columns, the tone in the
  // first 315. Then an area over columns 400-449 (silence), and the pointer
  // from column 0 to 500.
  const auto run =
      RunWv(dir, {"tone.wav"},
            "key g\nscreenshot plain.png\n"
            "mouse 400 150 1\nmouse 449 150 1\nmouse 449 150 0\nmouse 500 150 2\nmouse 500 150 0\n"
            "screenshot marked.png\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  for (const char* name : {"plain.png", "marked.png"}) {
    SCOPED_TRACE(name);
    const Picture p = ReadPng((dir / name).string());
    ASSERT_EQ(p.width, 640);
    for (int x : {100, 300, 600}) {
      EXPECT_EQ(p.Colour(x, 16), 4) << "top frame line, column " << x;
      EXPECT_EQ(p.Colour(x, 208), 4) << "bottom frame line, column " << x;
    }
    // 1 kHz lies on line 207 - 190 x 1000 / 11025 = 189.8; the lines
    // around it show the tone's skirts and the lines far off nothing.
    for (int x : {100, 200, 300}) {
      EXPECT_EQ(p.Colour(x, 190), 15) << "the tone's peak, column " << x;
      EXPECT_NE(p.Colour(x, 180), 15) << "below its peak, column " << x;
      EXPECT_EQ(p.Colour(x, 60), 0) << "far above the tone, column " << x;
    }
    // Past the tone only silence: black from top to bottom, centre line too.
    for (int y : {17, 112, 190, 207}) EXPECT_EQ(p.Colour(330, y), 0) << "silence, line " << y;
    // Past the sample's 630 columns the empty band, its centre line red.
    EXPECT_EQ(p.Colour(635, 112), 4);
    EXPECT_EQ(p.Colour(635, 150), 0);
    // The 10 kHz label: cells 0-5 on lines 31-38 (centred on line 34.7),
    // light grey text on dark grey; column 0 holds the pointer line first.
    int text = 0, ground = 0;
    for (int y = 31; y <= 38; ++y)
      for (int x = 1; x < 48; ++x) {
        const int c = p.Colour(x, y);
        ASSERT_TRUE(c == 7 || c == 8) << x << "," << y;
        (c == 7 ? text : ground)++;
      }
    EXPECT_GT(text, 20);
    EXPECT_GT(ground, 200);
    EXPECT_EQ(p.Colour(20, 30), 0) << "above the label";
  }
  // The highlight sets plane 0 over columns 400-449: black turns blue; the
  // pointer line toggles planes 1-3 of what lies under it.
  const Picture marked = ReadPng((dir / "marked.png").string());
  for (int y : {17, 112, 207}) {
    EXPECT_EQ(marked.Colour(399, y), 0) << y;
    EXPECT_EQ(marked.Colour(400, y), 1) << y;
    EXPECT_EQ(marked.Colour(449, y), 1) << y;
    EXPECT_EQ(marked.Colour(450, y), 0) << y;
    EXPECT_EQ(marked.Colour(500, y), 0 ^ 0x0E) << y;
  }
}

}  // namespace
}  // namespace wv
