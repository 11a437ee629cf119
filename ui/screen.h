// The program's own drawing on the planar screen: text in the built-in font,
// 3-D boxes and the vertical runs of the waveform, highlight and pointer.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "machine/video_adapter.h"

namespace wv {

struct Ui;

constexpr uint16_t TextNormal = 0x0700;   // black on light grey
constexpr uint16_t TextInverse = 0x0007;  // light grey on black

enum Colour : uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kRed = 4,
  kMagenta = 5,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightGreen = 10,
  kLightRed = 12,
  kYellow = 14,
  kWhite = 15
};

// A character cell of the built-in font, in pixels.
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 8;

// Screen bands (pixel lines).
constexpr int kWaveformTop = 16;
constexpr int kWaveformCentre = 112;
constexpr int kWaveformBottom = 208;
constexpr int kWaveformLines = kWaveformBottom - kWaveformTop + 1;

struct TextCursor {
  int16_t column = 0;
  int16_t row = 0;
};

struct ScreenState {
  TextCursor cursor;
  std::array<uint16_t, 350> LineOffsetTable{};
  // Columns of the area highlight as last drawn; -1 = none.
  int32_t highlightBegin = -1, highlightEnd = -1;
  // Plane 0 of the waveform band as its redraw left it, 80 bytes a line from
  // the band's top: what a column shows again when the highlight leaves it.
  std::array<uint8_t, kWaveformLines * kBytesPerLine> bandPlane0{};
  bool DrawInterrupted = false;
  std::string NumberText;  // shared number text of the panel and the prompt
};

void BuildLineOffsetTable(ScreenState& screen);

// Vertical runs from min(y1, y2) to max(y1, y2) inclusive.
void XorVLine(VideoAdapter& video, int16_t x, int16_t y1, int16_t y2, uint8_t planeMask);
void SetVLine(VideoAdapter& video, int16_t x, int16_t y1, int16_t y2, uint8_t planeMask);
// Plane 0 over columns min(x1,x2) up to, not including, max(x1,x2) (at least
// one column) on lines min(y1,y2)..max(y1,y2).
void FillPlane0(VideoAdapter& video, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t pattern);
// The same columns and lines of plane 0 taken from `picture`, a copy of the
// plane's lines from line pictureTop on (80 bytes a line).
void RestorePlane0(VideoAdapter& video, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                   const uint8_t* picture, int16_t pictureTop);

void PutChar(Ui& ui, uint8_t code, uint16_t colour);
void PutString(Ui& ui, const char* text, uint16_t colour);                   // at most 1000 characters
void PutStringN(Ui& ui, uint16_t count, const char* text, uint16_t colour);  // 0 = 65536
void PutStringAt(Ui& ui, int16_t column, int16_t row, const char* text, uint16_t colour);
// Text whose cells begin at pixel line `line` rather than on a text row; the
// cursor is left alone.
void PutStringAtLine(Ui& ui, int16_t column, int16_t line, const char* text, uint16_t colour);
void DrawBox(Ui& ui, int column1, int row1, int column2, int row2, bool raised);

// Hides the mouse pointer for as long as it lives, when a mouse is present.
class MouseHidden {
 public:
  explicit MouseHidden(Ui& ui);
  ~MouseHidden();
  MouseHidden(const MouseHidden&) = delete;
  MouseHidden& operator=(const MouseHidden&) = delete;

 private:
  Ui& ui;
};

}  // namespace wv
