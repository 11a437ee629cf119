#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
}  // namespace wv
