// The view commands (v z u i [ ] h g r) and the pointer keys.
#pragma once
#include "ui/command_codes.h"

namespace wv {

struct Editor;

void ViewAll(Editor& ed);
void ZoomArea(Editor& ed);
void UnZoom(Editor& ed);
void InZoom(Editor& ed);
void ZoomAreaBegin(Editor& ed);
void ZoomAreaEnd(Editor& ed);
void ToggleDisplay(Editor& ed);
void ToggleSpectrogram(Editor& ed);
void Redraw(Editor& ed);
// Left, Right, Tab, Shift-Tab, Home, End, PgUp, PgDn.
void MovePointer(Editor& ed, CommandCode code);

}  // namespace wv
