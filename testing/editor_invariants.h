// The bounds the editor's shared values keep after every command, whatever
// the input. Empty when they all hold, else what is wrong.
#pragma once
#include <string>

#include "shell/editor.h"

namespace wv::testing {

std::string BrokenInvariants(const Editor& ed);

}  // namespace wv::testing
