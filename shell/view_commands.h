// The view commands (v z u i [ ] h g r), the wheel's zoom and the pointer keys.
#pragma once
#include <cstdint>

#include "ui/command_codes.h"
#include "ui/view.h"

namespace wv {

struct Editor;

void ViewAll(Editor& ed);
void ZoomArea(Editor& ed);
void UnZoom(Editor& ed);
void InZoom(Editor& ed);
// One zoom step of i (in) or u, about the byte under screen column x, which
// stays under it as far as the sample's ends let the view go; the zoom
// steps as i and u step it.
struct ViewSpan {
  int32_t begin, end;
};
ViewSpan ZoomedAbout(const View& view, int32_t editLen, int16_t x, bool in);
// The wheel's zoom (kWheelIn, kWheelOut) about where the pointer was.
void WheelZoom(Editor& ed, CommandCode code);
void ZoomAreaBegin(Editor& ed);
void ZoomAreaEnd(Editor& ed);
void ToggleDisplay(Editor& ed);
void ToggleSpectrogram(Editor& ed);
void Redraw(Editor& ed);
// Left, Right, Tab, Shift-Tab, Home, End, PgUp, PgDn.
void MovePointer(Editor& ed, CommandCode code);

}  // namespace wv
