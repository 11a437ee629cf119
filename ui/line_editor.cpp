/*
 * Edits a line of one byte a cell, keeping the cursor between 0 and its length.
 */
#include "ui/line_editor.h"

namespace wv {

void EditLine(std::string& line, size_t& cursor, CommandCode code, size_t maxLength) {
  if (IsTypedCharacter(code)) {
    // The cast to char drops kTypedGlyph: 277 is stored as byte 21. A full line ignores the
    // character.
    if (line.size() < maxLength) line.insert(cursor++, 1, char(code));
  } else if (code == kKeyBackspace) {
    if (cursor > 0) line.erase(--cursor, 1);
  } else if (code == kKeyDel) {
    if (cursor < line.size()) line.erase(cursor, 1);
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

}  // namespace wv
