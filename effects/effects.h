// The effects that rewrite the marked area, or the whole sample, in place.
#pragma once
#include "ui/command_codes.h"

namespace wv {

struct Editor;

// Runs the effect of code; codes that name no effect change nothing.
void ApplyEffect(Editor& ed, CommandCode code);

}  // namespace wv
