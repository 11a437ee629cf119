/*
 * Draws the title bar, the button panel and the number fields, and tells which command a click on
 * the panel means. RefreshScreen is the way in for drawing: it works out the zoom, then runs the
 * frame, waveform and field steps that the level asks for. PanelButtonAt reads the same box and
 * button tables the drawing uses, so moving an entry there moves both the picture and its click
 * area.
 */
#include "ui/status_panel.h"

#include <string>

#include "machine/code_page_437.h"
#include "ui/ui.h"
#include "ui/waveform_view.h"

namespace wv {

namespace {

constexpr const char* kTitleText = " Wavecarver V2.5 - ";
constexpr int16_t kTitleColumn = 17;
constexpr const char* kPageIndicatorText = "VM:00";
constexpr int16_t kPageIndicatorColumn = 74;

constexpr const char* kStopText = "STOP";
constexpr const char* kLoopText = "Loop";
// Padded to the length of "off " so that either text fully covers the other when the switch
// changes.
constexpr const char* kLoopOnText = "on  ";
constexpr const char* kLoopOffText = "off ";
constexpr const char* kModeText = "Mode";
constexpr int16_t kSwitchColumn = 10;
// Indexed by the output device number: 4 characters, NUL, one spare byte.
constexpr char kDeviceNames[4][6] = {"8PRN", "!PCS", "!PC!", "8SBC"};

// In text cells, both ends included; DrawBox adds the border outside them.
struct Box {
  int column1, row1, column2, row2;
  bool raised;
};

// The two switches have names of their own because PanelButtonAt tests them besides their being
// drawn with the other boxes.
constexpr Box kLoopSwitch{10, 36, 13, 37, true};
constexpr Box kDeviceSwitch{10, 39, 13, 40, true};
// STOP, right field group, left field group, loop switch, device switch.
constexpr Box kPanelBoxes[] = {
    {2, 36, 7, 40, true}, {38, 35, 55, 41, false}, {17, 35, 35, 41, false}, kLoopSwitch, kDeviceSwitch,
};

// Whether pixel (x, y) lies in the text cells from column first to last
// and row top to bottom.
constexpr bool InCells(int16_t x, int16_t y, int first, int last, int top, int bottom) {
  // The cell after the last one is the exclusive bound: rows 36 to 37 take y from 288 to 303.
  return x >= first * kCellWidth && x < (last + 1) * kCellWidth && y >= top * kCellHeight &&
         y < (bottom + 1) * kCellHeight;
}

// Labels and codes share one index with kButtonRows, so entry k of each belongs to the button on
// row kButtonRows[k].
struct ButtonColumn {
  int16_t first, last;
  const char* labels[3];  // rows 29, 31 and 33
  // The last column a click answers to: the PLAY buttons take one more
  // than their boxes.
  int16_t lastHit;
  CommandCode codes[3];  // kMouseEvent under an empty label
};

// Left to right; the boxes are drawn row by row in this order.
constexpr ButtonColumn kButtonColumns[] = {
    {2, 13, {"PLAY ALL", "PLAY AREA", "PLAY DISPLAY"}, 14, {'w', 'a', ' '}},
    {17, 24, {"REDRAW", "VIEW ALL", "UNZOOM"}, 24, {'r', 'v', 'u'}},
    {27, 35, {"MARK ALL", "UNMARK", "ZOOM AREA"}, 35, {'n', 'm', 'z'}},
    {39, 44, {"CUT", "COPY", "PASTE"}, 44, {kKeyDel, '*', kKeyIns}},
    {47, 52, {"MIX", "", ""}, 52, {kKeyEnter, kMouseEvent, kMouseEvent}},
};
constexpr int16_t kButtonRows[] = {29, 31, 33};
// The labels go on column by column: MIX, CUT, PLAY, REDRAW, MARK.
constexpr int kLabelOrder[] = {4, 3, 0, 1, 2};

// The value starts right behind the label's colon: "Area Begin:" has 11 characters from column 17,
// so its value goes to column 28. The eight trailing blanks reach column 35, the last one of that
// field group's box.
struct NumberField {
  const char* label;
  int16_t column, row, valueColumn;
};

// The label's trailing blanks clear the strip the value is written into.
constexpr NumberField kAreaBeginField{"Area Begin:        ", 17, 35, 28};
constexpr NumberField kAreaEndField{"  Area End:        ", 17, 36, 28};
constexpr NumberField kViewBeginField{"View Begin:        ", 17, 37, 28};
constexpr NumberField kViewEndField{"  View End:        ", 17, 38, 28};
constexpr NumberField kZoomField{"    Zoom 1:        ", 17, 39, 28};
// Takes the same cells as kZoomField, so whichever of the two is drawn replaces the other.
constexpr NumberField kEnvelopeZoomField{"  * Zoom 1:        ", 17, 39, 28};
constexpr NumberField kSpeedField{"     Speed:        ", 17, 41, 28};
constexpr NumberField kEditLenField{" Edit Len:        ", 38, 35, 48};
constexpr NumberField kEditFreeField{"Edit Free:        ", 38, 36, 48};
constexpr NumberField kCutLenField{"  Cut Len:        ", 38, 38, 48};
constexpr NumberField kCutFreeField{" Cut Free:        ", 38, 39, 48};
constexpr NumberField kPosField{"      Pos:        ", 38, 41, 48};

void DrawNumberField(Ui& ui, const NumberField& field, long long value) {
  // The label must go first, since its trailing blanks would wipe a value already written.
  PutStringAt(ui, field.column, field.row, field.label, TextInverse);
  ui.screen.NumberText = std::to_string(value);
  PutStringAt(ui, field.valueColumn, field.row, ui.screen.NumberText.c_str(), TextInverse);
}

void DrawFrame(Ui& ui) {
  GraphicsLibrary& g = ui.machine.graphics;
  // This clears the waveform band as well, so a frame drawn without the waveform step leaves the
  // band empty.
  g.ClearScreen();
  g.SetColor(kLightGrey);
  g.FilledRectangle(0, 216, 639, 479);
  g.FilledRectangle(0, 0, 639, 8);
  g.SetColor(kWhite);
  for (int y : {216, 215}) g.MoveTo(0, y), g.LineTo(639, y);
  PutStringAt(ui, kTitleColumn, 0, kTitleText, TextNormal);
  PutString(ui, ShownInCp437(ui.sample.FileName).c_str(), TextNormal);
  PutString(ui, " ", TextNormal);
  // Written after the file name, so it stays readable: the title text ends at column 35, and a
  // name of more than 38 characters would run into column 74.
  PutStringAt(ui, kPageIndicatorColumn, 0, kPageIndicatorText, TextNormal);
  g.SetColor(kDarkGrey);
  for (int y : {9, 10}) g.MoveTo(0, y), g.LineTo(639, y);
  for (const Box& b : kPanelBoxes) DrawBox(ui, b.column1, b.row1, b.column2, b.row2, b.raised);
  for (int16_t row : kButtonRows)
    for (const ButtonColumn& c : kButtonColumns) DrawBox(ui, c.first, row, c.last, row, true);
  // Labels follow the boxes because DrawBox fills the cells it covers. An empty label writes
  // nothing and leaves its box blank.
  for (int index : kLabelOrder)
    for (int k = 0; k < 3; ++k)
      PutStringAt(ui, kButtonColumns[index].first, kButtonRows[k], kButtonColumns[index].labels[k],
                  TextNormal);
  PutStringAt(ui, 3, 38, kStopText, TextNormal);
}

void DrawPosField(Ui& ui) { DrawNumberField(ui, kPosField, ui.view.Pos); }

void DrawFields(Ui& ui) {
  DrawNumberField(ui, kEditFreeField, ui.sample.EditFree);
  DrawNumberField(ui, kEditLenField, ui.sample.EditLen);
  DrawNumberField(ui, kCutFreeField, ui.clipboard.ClipboardSize - ui.clipboard.CutLen);
  DrawNumberField(ui, kCutLenField, ui.clipboard.CutLen);
  DrawNumberField(ui, kViewBeginField, ui.view.ViewBegin);
  DrawNumberField(ui, kViewEndField, ui.view.ViewEnd);
  DrawNumberField(ui, kAreaBeginField, ui.sample.AreaBegin);
  DrawNumberField(ui, kAreaEndField, ui.sample.AreaEnd);
  DrawNumberField(ui, kSpeedField, ui.sample.Speed);
  // The starred label needs both the envelope setting and a zoom of at least 4; at zoom 3 the
  // plain label shows even with the setting on.
  const bool envelope = ui.view.EnvelopeView && ui.view.Zoom >= 4;
  DrawNumberField(ui, envelope ? kEnvelopeZoomField : kZoomField, int16_t(ui.view.Zoom));
  PutStringAt(ui, kSwitchColumn, 39, kModeText, TextNormal);
  // OutputDevice indexes the table unchecked and must be 0 to 3.
  PutStringAt(ui, kSwitchColumn, 40, kDeviceNames[ui.play.OutputDevice], TextNormal);
  PutStringAt(ui, kSwitchColumn, 36, kLoopText, TextNormal);
  // Any value of Loop other than 1 reads as off.
  PutStringAt(ui, kSwitchColumn, 37, ui.play.Loop == 1 ? kLoopOnText : kLoopOffText, TextNormal);
  DrawPosField(ui);
}

}  // namespace

// Takes pixel coordinates. A click at (115, 236) lies in column 14 and row 29, which is PLAY ALL's
// extra column, and gives 'w'. A click on no button comes back as kMouseEvent.
CommandCode PanelButtonAt(int16_t x, int16_t y) {
  const auto inBox = [x, y](const Box& b) { return InCells(x, y, b.column1, b.column2, b.row1, b.row2); };
  if (inBox(kLoopSwitch)) return 'k';
  if (inBox(kDeviceSwitch)) return 'f';
  // Each button answers on its own text row alone, so the rows between, 30 and 32, hit nothing.
  for (size_t k = 0; k < std::size(kButtonRows); ++k)
    for (const ButtonColumn& c : kButtonColumns)
      if (InCells(x, y, c.first, c.lastHit, kButtonRows[k], kButtonRows[k])) return c.codes[k];
  return kMouseEvent;
}

// The larger levels call this function again for their later steps, so a full refresh runs frame,
// waveform and fields in that order.
void RefreshScreen(Ui& ui, RefreshLevel level) {
  // Worked out anew on every call, nested ones included: RedrawBand may move View End, and the
  // fields step that follows must take its zoom from the new width.
  ui.view.Zoom = ZoomOfWidth(ui.view.ViewEnd - ui.view.ViewBegin);
  // Nested calls each hold a MouseHidden of their own, so hides and shows nest, and the outermost
  // one lasts until all the steps are drawn.
  MouseHidden hidden(ui);
  switch (level) {
    case kRefreshAllButWaveform:
      DrawFrame(ui);
      RefreshScreen(ui, kRefreshFields);
      break;
    case kRefreshAll:
      DrawFrame(ui);
      RefreshScreen(ui, kRefreshWaveform);
      break;
    case kRefreshWaveform:
      RedrawBand(ui);
      // The fields show the zoom of the View End just drawn.
      RefreshScreen(ui, kRefreshFields);
      break;
    case kRefreshFields:
      DrawFields(ui);
      break;
    case kRefreshPos:
      DrawPosField(ui);
      break;
    // An unknown level draws nothing, though the zoom has been updated by then.
    default:
      break;
  }
}

}  // namespace wv
