// Command codes: 1-255 a key's ASCII byte, 1000 + scan code for a key without
// one, and a few codes of the program's own.
#pragma once
#include <cstdint>

namespace wv {

using CommandCode = int16_t;

constexpr CommandCode kNoCommand = 0;
constexpr CommandCode kKeyBackspace = 8;
constexpr CommandCode kKeyTab = 9;
constexpr CommandCode kKeyEnter = 13;
constexpr CommandCode kKeyCtrlO = 15;
constexpr CommandCode kKeyCtrlR = 18;
constexpr CommandCode kKeyCtrlS = 19;
constexpr CommandCode kKeyCtrlY = 25;
constexpr CommandCode kKeyCtrlZ = 26;
constexpr CommandCode kKeyEsc = 27;
constexpr CommandCode kMouseEvent = 999;
constexpr CommandCode kExtendedKey = 1000;
constexpr CommandCode kKeyShiftTab = 1015;
constexpr CommandCode kKeyF1 = 1059;
constexpr CommandCode kKeyF2 = 1060;
constexpr CommandCode kKeyHome = 1071;
constexpr CommandCode kKeyUp = 1072;
constexpr CommandCode kKeyPgUp = 1073;
constexpr CommandCode kKeyLeft = 1075;
constexpr CommandCode kKeyRight = 1077;
constexpr CommandCode kKeyEnd = 1079;
constexpr CommandCode kKeyDown = 1080;
constexpr CommandCode kKeyPgDn = 1081;
constexpr CommandCode kKeyIns = 1082;
constexpr CommandCode kKeyDel = 1083;
constexpr CommandCode kSpeedPrompt = 500;
constexpr CommandCode kPositionPrompt = 501;
constexpr CommandCode kDosShell = 2001;
// A character of code page 437 below 32 (the glyphs ☺ … ▼, a national
// keyboard's § and ¶) typed as text, with no key's scan code: the code plus
// kTypedGlyph, so it is not taken for the control key of the same code.
constexpr CommandCode kTypedGlyph = 256;
constexpr uint8_t kFirstTextCode = 32;
// A file dropped onto the window: typed by the desktop as a keystroke with a
// scan code that no key has.
constexpr uint8_t kFileDroppedScan = 0xFF;
constexpr CommandCode kFileDropped = kExtendedKey + kFileDroppedScan;
// The mouse wheel turned up (in) and down (out), typed the same way.
constexpr uint8_t kWheelInScan = 0xFE, kWheelOutScan = 0xFD;
constexpr CommandCode kWheelIn = kExtendedKey + kWheelInScan, kWheelOut = kExtendedKey + kWheelOutScan;

}  // namespace wv
