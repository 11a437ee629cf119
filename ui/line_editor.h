// The one-line text editing of the number prompt and the file selector's
// name field.
#pragma once
#include <cstddef>
#include <string>

#include "ui/command_codes.h"

namespace wv {

constexpr size_t kNoLengthLimit = std::string::npos;

// A typed character (codes 32 to 255).
inline bool IsTypedCharacter(CommandCode code) { return code >= 32 && code <= 255; }

// Applies one key to a line and its cursor (0 to the line's length): a typed
// character goes in at the cursor while the line is shorter than maxLength;
// BACKSPACE, DEL, HOME, END, LEFT and RIGHT edit and move. Any other key
// changes nothing.
void EditLine(std::string& line, size_t& cursor, CommandCode code, size_t maxLength);

}  // namespace wv
