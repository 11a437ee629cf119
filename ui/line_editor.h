// The one-line text editing of the number prompt and the file selector's
// name field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/command_codes.h"

namespace wv {

constexpr size_t kNoLengthLimit = std::string::npos;
constexpr CommandCode kLastTypedCode = 255;

// A typed character: codes 32 to 255, and the glyphs below 32 typed as text.
inline bool IsTypedCharacter(CommandCode code) {
  return (code >= kFirstTextCode && code <= kLastTypedCode) ||
         (code > kTypedGlyph && code < kTypedGlyph + kFirstTextCode);
}
// The code page 437 code of a typed character.
inline uint8_t TypedCode(CommandCode code) { return uint8_t(code); }

// Applies one key to a line of cells and its cursor (0 to the line's
// length): a typed character goes in at the cursor, as the cell cellOf makes
// of its code, while the line is shorter than maxLength; BACKSPACE, DEL,
// HOME, END, LEFT and RIGHT edit and move. Any other key changes nothing.
template <class Line, class CellOf>
void EditCells(Line& line, size_t& cursor, CommandCode code, size_t maxLength, CellOf cellOf) {
  const auto at = [&line](size_t cell) { return line.begin() + std::ptrdiff_t(cell); };
  if (IsTypedCharacter(code)) {
    if (line.size() < maxLength) line.insert(at(cursor++), cellOf(TypedCode(code)));
  } else if (code == kKeyBackspace) {
    if (cursor > 0) line.erase(at(--cursor));
  } else if (code == kKeyDel) {
    if (cursor < line.size()) line.erase(at(cursor));
  } else if (code == kKeyHome) {
    cursor = 0;
  } else if (code == kKeyEnd) {
    cursor = line.size();
  } else if (code == kKeyLeft) {
    if (cursor > 0) --cursor;
  } else if (code == kKeyRight) {
    if (cursor < line.size()) ++cursor;
  }
}

// A line of one byte a cell: a typed character is its code.
inline void EditLine(std::string& line, size_t& cursor, CommandCode code, size_t maxLength) {
  EditCells(line, cursor, code, maxLength, [](uint8_t typed) { return char(typed); });
}

}  // namespace wv
