// The one switch from command codes to commands.
#pragma once
#include "ui/command_codes.h"

namespace wv {

struct Editor;

void DispatchCommand(Editor& ed, CommandCode code);

}  // namespace wv
