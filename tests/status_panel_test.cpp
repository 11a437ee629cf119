/*
 * Redraws the status panel at its different refresh levels and reads the result back from the
 * video memory, as text in character cells or as single pixels. Most tests set the editor's fields
 * directly, call RefreshScreen and compare; for a number, the strip read from the screen is held
 * against one built from the field's label and the expected value. The fixture starts a new editor
 * for each test, but the cases within a test share it, so what one case drew is still there for
 * the next.
 */
#include "ui/status_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/editor_fixture.h"

namespace wv {
namespace {

using testing::HeadlessEditor;

// Positions are character cells of 8 by 8 pixels. The value's column counts from the left edge of
// the screen, not from the label, and each label ends in eight blanks, the room for the number.
struct Field {
  const char* label;
  int column, row, valueColumn;
};

constexpr Field kAreaBegin{"Area Begin:        ", 17, 35, 28};
constexpr Field kAreaEnd{"  Area End:        ", 17, 36, 28};
constexpr Field kViewBegin{"View Begin:        ", 17, 37, 28};
constexpr Field kViewEnd{"  View End:        ", 17, 38, 28};
constexpr Field kZoom{"    Zoom 1:        ", 17, 39, 28};
// Lies on the same cells as the plain zoom label and has the same length, so either one covers the
// other completely.
constexpr Field kEnvelopeZoom{"  * Zoom 1:        ", 17, 39, 28};
constexpr Field kSpeed{"     Speed:        ", 17, 41, 28};
constexpr Field kEditLen{" Edit Len:        ", 38, 35, 48};
constexpr Field kEditFree{"Edit Free:        ", 38, 36, 48};
constexpr Field kCutLen{"  Cut Len:        ", 38, 38, 48};
constexpr Field kCutFree{" Cut Free:        ", 38, 39, 48};
constexpr Field kPos{"      Pos:        ", 38, 41, 48};

// The strip a field should show: its label with the value written over the
// blank end.
std::string Shown(const Field& f, long long value) {
  // The number starts right after the colon and replaces as many blanks as it has characters, so
  // the length stays the same. For Edit Len the place is 48 - 38 = 10, and 5 gives the label, the
  // digit and seven blanks. A value of more than eight characters would make the strip longer than
  // the one read back.
  std::string strip = f.label;
  const std::string digits = std::to_string(value);
  strip.replace(size_t(f.valueColumn - f.column), digits.size(), digits);
  return strip;
}

// Reads the full width of the label, so digits left over from an earlier, longer number would show
// up as a difference.
std::string Strip(const HeadlessEditor& wv, const Field& f) {
  return wv.TextAt(f.column, f.row, int(std::string(f.label).size()), TextInverse);
}

class StatusPanelTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(wv.Start()); }
  HeadlessEditor wv;
  Editor& ed = wv.ed;
};

TEST_F(StatusPanelTest, FullRedrawDrawsTheFrameTitleAndIndicator) {
  ed.sample.FileName = "drum.raw";
  for (int16_t level : {9, 0}) {
    // A stray pixel in the grey of the panel: it is gone afterwards only if the redraw clears the
    // screen before drawing.
    wv.machine.video.SetPixelColour(300, 300, kRed);
    RefreshScreen(ed.ui, RefreshLevel(level));
    EXPECT_EQ(wv.TextAt(17, 0, 29, TextNormal), " Wavecarver V2.5 - drum.raw  ") << level;
    EXPECT_EQ(wv.TextAt(74, 0, 5, TextNormal), "VM:00");
    for (int x : {0, 100, 639}) {
      for (int y : {0, 8, 217, 349}) EXPECT_EQ(wv.Pixel(x, y), kLightGrey) << x << "," << y;
      for (int y : {9, 10}) EXPECT_EQ(wv.Pixel(x, y), kDarkGrey) << x << "," << y;
      for (int y : {215, 216}) EXPECT_EQ(wv.Pixel(x, y), kWhite) << x << "," << y;
      for (int y : {11, 15, 209, 214}) EXPECT_EQ(wv.Pixel(x, y), kBlack) << x << "," << y;
    }
    EXPECT_EQ(wv.Pixel(300, 300), kLightGrey) << "the screen is cleared first";
  }
}

// The pixel lies on the band's centre line, which is red once the band is drawn. Level 9 has to
// come first, since after level 0 the black pixel would prove nothing about it.
TEST_F(StatusPanelTest, LevelNineLeavesTheBandEmptyAndLevelZeroDrawsIt) {
  RefreshScreen(ed.ui, kRefreshAllButWaveform);
  EXPECT_EQ(wv.Pixel(300, 112), kBlack);
  RefreshScreen(ed.ui, kRefreshAll);
  EXPECT_EQ(wv.Pixel(300, 112), kRed);
}

TEST_F(StatusPanelTest, BoxesEncloseTheirCellsRaisedOrSunken) {
  RefreshScreen(ed.ui, kRefreshAllButWaveform);
  struct Box {
    int column1, row1, column2, row2;
    bool raised;
  } boxes[] = {
      {2, 36, 7, 40, true},   {38, 35, 55, 41, false}, {17, 35, 35, 41, false}, {10, 36, 13, 37, true},
      {10, 39, 13, 40, true}, {2, 29, 13, 29, true},   {17, 29, 24, 29, true},  {27, 29, 35, 29, true},
      {39, 29, 44, 29, true}, {47, 29, 52, 29, true},  {2, 31, 13, 31, true},   {47, 31, 52, 31, true},
      {2, 33, 13, 33, true},  {27, 33, 35, 33, true},  {47, 33, 52, 33, true},
  };
  for (const Box& b : boxes) {
    // Turns the cells into the pixels of their outer corners, the last cell included. Cells 38,35
    // to 55,41 give x 304 to 447 and y 280 to 335.
    const int x1 = 8 * b.column1, y1 = 8 * b.row1, x2 = 8 * b.column2 + 7, y2 = 8 * b.row2 + 7;
    const uint8_t lit = b.raised ? kWhite : kDarkGrey, shaded = b.raised ? kDarkGrey : kWhite;
    const int midX = (x1 + x2) / 2, midY = (y1 + y2) / 2;
    // The frame is two pixels thick and starts two pixels outside the cells. It is probed at the
    // middle of each side, away from the corners where lit and shaded edges meet.
    for (int d : {2, 3}) {
      EXPECT_EQ(wv.Pixel(x1 - d, midY), lit) << b.column1 << "," << b.row1;
      EXPECT_EQ(wv.Pixel(midX, y1 - d), lit) << b.column1 << "," << b.row1;
      EXPECT_EQ(wv.Pixel(x2 + d, midY), shaded) << b.column1 << "," << b.row1;
      EXPECT_EQ(wv.Pixel(midX, y2 + d), shaded) << b.column1 << "," << b.row1;
    }
    // The pixel between cells and frame has the ground colour of the box: panel grey when raised,
    // black when sunken.
    EXPECT_EQ(wv.Pixel(x1 - 1, y1 - 1), b.raised ? kLightGrey : kBlack);
    EXPECT_EQ(wv.Pixel(x1 - 4, midY), kLightGrey) << "panel outside the frame";
  }
}

TEST_F(StatusPanelTest, ButtonAndSwitchLabelsAtTheirCells) {
  RefreshScreen(ed.ui, kRefreshAllButWaveform);
  struct Label {
    int column, row;
    std::string text;
  } labels[] = {
      {2, 29, "PLAY ALL"},   {2, 31, "PLAY AREA"}, {2, 33, "PLAY DISPLAY"}, {17, 29, "REDRAW  "},
      {17, 31, "VIEW ALL"},  {17, 33, "UNZOOM  "}, {27, 29, "MARK ALL "},   {27, 31, "UNMARK   "},
      {27, 33, "ZOOM AREA"}, {39, 29, "CUT   "},   {39, 31, "COPY  "},      {39, 33, "PASTE "},
      {47, 29, "MIX   "},    {47, 31, "      "},   {47, 33, "      "},      {3, 38, "STOP"},
      {10, 36, "Loop"},      {10, 39, "Mode"},
  };
  for (const Label& l : labels)
    EXPECT_EQ(wv.TextAt(l.column, l.row, int(l.text.size()), TextNormal), l.text) << l.column << "," << l.row;
}

TEST_F(StatusPanelTest, FieldsShowTheValuesAtTheirCells) {
  ed.sample.AreaBegin = 1200, ed.sample.AreaEnd = 3456;
  // The view spans 3840 bytes, and 3840 / 640 + 1 gives the zoom of 7 expected below.
  // RefreshScreen works it out from the view, so it is not set here.
  ed.view.ViewBegin = 1000, ed.view.ViewEnd = 1000 + 640 * 6;
  ed.sample.Speed = 65000;
  // The free length is a field of its own and is shown as set, 949795; the free clipboard room is
  // worked out while drawing, 65536 - 300 = 65236.
  ed.sample.EditLen = 98765, ed.sample.EditFree = 1048560 - 98765;
  ed.clipboard.CutLen = 300, ed.clipboard.ClipboardSize = 65536;
  ed.view.Pos = 2001;
  ed.view.EnvelopeView = false;
  RefreshScreen(ed.ui, kRefreshFields);
  EXPECT_EQ(ed.view.Zoom, 7);
  const struct {
    const Field& field;
    long long value;
  } cases[] = {
      {kAreaBegin, 1200}, {kAreaEnd, 3456},  {kViewBegin, 1000}, {kViewEnd, 4840},
      {kZoom, 7},         {kSpeed, 65000},   {kEditLen, 98765},  {kEditFree, 949795},
      {kCutLen, 300},     {kCutFree, 65236}, {kPos, 2001},
  };
  for (const auto& c : cases) EXPECT_EQ(Strip(wv, c.field), Shown(c.field, c.value)) << c.field.label;
  EXPECT_EQ(ed.screen.NumberText, "2001") << "Pos is converted last";
}

TEST_F(StatusPanelTest, NoAreaAndEmptyClipboardShowMinusOne) {
  ed.sample.AreaBegin = ed.sample.AreaEnd = -1;
  // The -1 that stands for an empty clipboard goes into the subtraction as it is: 131072 - (-1) =
  // 131073 free.
  ed.clipboard.CutLen = -1, ed.clipboard.ClipboardSize = 131072;
  RefreshScreen(ed.ui, kRefreshFields);
  EXPECT_EQ(Strip(wv, kAreaBegin), Shown(kAreaBegin, -1));
  EXPECT_EQ(Strip(wv, kAreaEnd), Shown(kAreaEnd, -1));
  EXPECT_EQ(Strip(wv, kCutLen), Shown(kCutLen, -1));
  EXPECT_EQ(Strip(wv, kCutFree), Shown(kCutFree, 131073));
}

// The star begins at zoom 4. A view end of 1919 gives 1919 / 640 + 1 = 3 and no star, 1920 gives 4
// and the star; with the envelope drawing off, zoom 4 has none either.
TEST_F(StatusPanelTest, ZoomLabelHasTheStarOnlyForTheEnvelopeDrawing) {
  struct Case {
    int16_t envelopeView;
    int32_t viewEnd;
    bool star;
  } cases[] = {
      {1, 639, false}, {1, 3 * 640 - 1, false}, {1, 3 * 640, true}, {0, 3 * 640, false}, {1, 100000, true},
  };
  for (const Case& c : cases) {
    ed.view.ViewBegin = 0, ed.view.ViewEnd = c.viewEnd;
    ed.view.EnvelopeView = c.envelopeView;
    RefreshScreen(ed.ui, kRefreshFields);
    const int32_t zoom = c.viewEnd / 640 + 1;
    EXPECT_EQ(Strip(wv, kZoom), Shown(c.star ? kEnvelopeZoom : kZoom, zoom)) << c.viewEnd;
  }
}

// The view keeps the full number, 640 * 40000 / 640 + 1 = 40001, and only the display wraps: 40001
// - 65536 = -25535.
TEST_F(StatusPanelTest, ZoomIsShownAsASixteenBitNumber) {
  ed.view.ViewBegin = 0, ed.view.ViewEnd = 640 * 40000;
  RefreshScreen(ed.ui, kRefreshFields);
  EXPECT_EQ(ed.view.Zoom, 40001);
  EXPECT_EQ(Strip(wv, kZoom), Shown(kEnvelopeZoom, 40001 - 65536));
}

TEST_F(StatusPanelTest, LoopAndDeviceTexts) {
  const struct {
    int16_t loop;
    const char* text;
  } loops[] = {{1, "on  "}, {0, "off "}, {2, "off "}};
  // Only the value 1 reads as on; 2 shows off like 0. Both texts fill four cells, so the shorter
  // word leaves no letter of the other behind.
  for (const auto& l : loops) {
    ed.play.Loop = l.loop;
    RefreshScreen(ed.ui, kRefreshFields);
    EXPECT_EQ(wv.TextAt(10, 37, 4, TextNormal), l.text) << l.loop;
  }
  const char* names[] = {"8PRN", "!PCS", "!PC!", "8SBC"};
  for (int16_t device = 0; device < 4; ++device) {
    ed.play.OutputDevice = OutputDeviceCode(device);
    RefreshScreen(ed.ui, kRefreshFields);
    EXPECT_EQ(wv.TextAt(10, 40, 4, TextNormal), names[device]) << device;
  }
}

TEST_F(StatusPanelTest, ShorterNumberReplacesALongerOneCompletely) {
  // Eight digits fill the whole blank end of the label, so the single digit that follows has seven
  // old ones to wipe out.
  ed.sample.EditLen = 12345678;
  RefreshScreen(ed.ui, kRefreshFields);
  ed.sample.EditLen = 5;
  RefreshScreen(ed.ui, kRefreshFields);
  EXPECT_EQ(Strip(wv, kEditLen), " Edit Len:5       ");
}

TEST_F(StatusPanelTest, LevelThreeRedrawsOnlyThePosField) {
  RefreshScreen(ed.ui, kRefreshFields);
  const auto before = wv.machine.video.planes;
  // These values differ from what is on the screen, so a redraw of any of their fields would
  // change the planes compared below.
  ed.sample.EditLen = 777, ed.sample.AreaBegin = 5, ed.sample.Speed = 8000, ed.play.Loop = 0,
  ed.play.OutputDevice = kDeviceSoundBlaster;
  ed.view.Pos = 4242;
  RefreshScreen(ed.ui, kRefreshPos);
  EXPECT_EQ(Strip(wv, kPos), Shown(kPos, 4242));
  const auto& after = wv.machine.video.planes;
  for (int p = 0; p < 4; ++p)
    for (int y = 0; y < 350; ++y)
      for (int byte = 0; byte < kBytesPerLine; ++byte) {
        const bool posStrip = y / 8 == kPos.row && byte >= kPos.column && byte < kPos.column + 18;
        if (!posStrip) {
          ASSERT_EQ(after[p][size_t(y * 80 + byte)], before[p][size_t(y * 80 + byte)]) << y << "," << byte;
        }
      }
}

TEST_F(StatusPanelTest, EveryLevelRecomputesTheZoomAndUnknownLevelsDrawNothing) {
  RefreshScreen(ed.ui, kRefreshFields);
  for (int16_t level : {3, 4, 8, 10, -1}) {
    const auto before = wv.machine.video.planes;
    // Squaring gives each level its own zoom and keeps the view's length positive for -1 too:
    // level 4 gives 16 + 1 = 17, level -1 gives 1 + 1 = 2.
    ed.view.ViewBegin = 100, ed.view.ViewEnd = 100 + 640 * level * level;
    RefreshScreen(ed.ui, RefreshLevel(level));
    EXPECT_EQ(ed.view.Zoom, level * level + 1) << level;
    // Level 3 draws the Pos field, so its planes are not held to be unchanged. The copy is taken
    // anew for each level for the same reason.
    if (level != 3) {
      EXPECT_EQ(wv.machine.video.planes, before) << level;
    }
  }
}

TEST_F(StatusPanelTest, MousePointerIsShownAgainAfterEveryLevel) {
  ASSERT_TRUE(wv.machine.mouse.PointerVisible());
  for (int16_t level : {9, 0, 1, 2, 3, 5}) {
    RefreshScreen(ed.ui, RefreshLevel(level));
    EXPECT_TRUE(wv.machine.mouse.PointerVisible()) << level;
  }
}

}  // namespace
}  // namespace wv
