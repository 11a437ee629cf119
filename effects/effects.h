// The effects that rewrite the marked area, or the whole sample, in place.
#pragma once
#include "ui/command_codes.h"

namespace wv {

struct Sample;
struct Ui;
struct UndoHistory;

// Runs the effect of code; codes that name no effect change nothing.
void ApplyEffect(Sample& sample, UndoHistory& undo, Ui& ui, CommandCode code);

}  // namespace wv
