// What today's desktop hands a program beyond the old PC's keyboard and
// mouse: a file dropped onto its window, turns of the mouse wheel and the
// window's close; and what the window's title shows of the document. As a
// resident helper of the time would, it types what comes into the keyboard
// buffer as keystrokes the program chose (BIOS keyboard function 05h), and
// only while the program takes them: what comes at other times is ignored.
#pragma once
#include <optional>
#include <string>

#include "machine/keyboard_buffer.h"
#include "machine/mouse_driver.h"

namespace wv {

struct DesktopKeystrokes {
  BiosKey fileDropped, wheelUp, wheelDown, windowClosed;
};

// The document as the title names it: the file's name, and whether the
// work differs from that file.
struct ShownDocument {
  std::string name;
  bool changed = false;
  bool operator==(const ShownDocument&) const = default;
};

class Desktop {
 public:
  Desktop(KeyboardBuffer& keyboard, const MouseDriver& mouse) : keyboard(keyboard), mouse(mouse) {}

  // Program side: from Accept until Refuse, drops and wheel turns become the
  // keystrokes given. The latest dropped file's name waits for
  // TakeDroppedFile, so a keystroke whose name a newer drop replaced finds
  // nothing; where the pointer was at the latest turn, for WheelX.
  void Accept(const DesktopKeystrokes& keystrokes) { accepted = keystrokes; }
  void Refuse() { accepted.reset(); }
  std::optional<std::string> TakeDroppedFile();
  int16_t WheelX() const { return wheelX; }
  void ShowDocument(ShownDocument shown) { document = std::move(shown); }

  // Front end side; true when the program took it.
  bool FileDropped(const std::string& path);
  // notches > 0: turned away from the user (up); < 0 towards. The wheel is
  // the mouse's: without a mouse driver nobody hears it.
  bool WheelTurned(int notches);
  // The window's close button, or the desktop closing it.
  bool WindowClosed();
  const ShownDocument& Document() const { return document; }

 private:
  KeyboardBuffer& keyboard;
  const MouseDriver& mouse;
  std::optional<DesktopKeystrokes> accepted;
  std::optional<std::string> droppedFile;
  int16_t wheelX = 0;
  ShownDocument document;
};

}  // namespace wv
