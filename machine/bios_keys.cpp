/*
 * Turns characters and key names into pairs of ASCII byte and scan code. Text is decoded step by
 * step and gives one entry per step, empty where no key fits, so results stay aligned with the
 * characters. Keyboard rows supply the scan codes for both typed characters and CTRL letters.
 */
#include "machine/bios_keys.h"

#include <cstring>

#include "host/utf8.h"
#include "machine/code_page_437.h"

namespace wv {

namespace {
// A character's index is added to firstScan, so both strings must list the keys in the same order
// without gaps. 'e' has index 2 in the row from 16 and gets scan code 18.
struct Row {
  uint8_t firstScan;
  const char* plain;
  const char* shifted;
};
constexpr Row kRows[] = {
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};
constexpr uint8_t kSpaceScan = 57;
constexpr uint8_t kNoScan = 0;
constexpr char32_t kFirstTextCharacter = 0x20, kFirstBeyondAscii = 0x80;

struct Named {
  const char* name;
  uint8_t ascii, scan;
};
constexpr Named kNamed[] = {
    {"ESC", 27, 1},    {"ENTER", 13, 28}, {"TAB", 9, 15},  {"SHIFT-TAB", 0, 15}, {"BACKSPACE", 8, 14},
    {"SPACE", 32, 57}, {"INS", 0, 82},    {"DEL", 0, 83},  {"HOME", 0, 71},      {"END", 0, 79},
    {"PGUP", 0, 73},   {"PGDN", 0, 81},   {"UP", 0, 72},   {"DOWN", 0, 80},      {"LEFT", 0, 75},
    {"RIGHT", 0, 77},  {"F11", 0, 133},   {"F12", 0, 134},
};

std::optional<BiosKey> TypedKey(char32_t character) {
  // Control characters, line ends among them, yield no key from text.
  if (character < kFirstTextCharacter) return std::nullopt;
  if (character < kFirstBeyondAscii) return CharacterKey(char(character));
  const std::optional<uint8_t> code = Cp437Code(character);
  if (!code) return std::nullopt;
  return BiosKey{*code, kNoScan};
}

}  // namespace

std::optional<BiosKey> CharacterKey(char c) {
  if (c == ' ') return BiosKey{uint8_t(c), kSpaceScan};
  for (const Row& row : kRows) {
    // strchr also finds the terminating null, so c itself is tested to keep character 0 from
    // matching.
    if (const char* at = std::strchr(row.plain, c); at && c)
      return BiosKey{uint8_t(c), uint8_t(row.firstScan + (at - row.plain))};
    if (const char* at = std::strchr(row.shifted, c); at && c)
      return BiosKey{uint8_t(c), uint8_t(row.firstScan + (at - row.shifted))};
  }
  return std::nullopt;
}

std::vector<std::optional<BiosKey>> TypedKeys(std::string_view utf8) {
  std::vector<std::optional<BiosKey>> keys;
  for (size_t at = 0; at < utf8.size();) {
    const Utf8Step step = DecodeUtf8(utf8, at);
    at += step.length;
    keys.push_back(TypedKey(step.character));
  }
  return keys;
}

std::optional<BiosKey> NamedKey(std::string_view name) {
  for (const Named& k : kNamed)
    if (name == k.name) return BiosKey{k.ascii, k.scan};
  if (name == "F10") return BiosKey{0, 68};
  // F1 gives 59 and F9 gives 67; F11 and F12 do not continue this run and stand in kNamed.
  if (name.size() == 2 && name[0] == 'F' && name[1] >= '1' && name[1] <= '9')
    return BiosKey{0, uint8_t(58 + name[1] - '0')};
  if (name.size() == 6 && name.substr(0, 5) == "CTRL-" && name[5] >= 'A' && name[5] <= 'Z') {
    // Each letter is in kRows, so the result can be used unchecked. CTRL-C gives ASCII 3 with the
    // scan code of 'c', 46.
    const auto letter = CharacterKey(char(name[5] - 'A' + 'a'));
    return BiosKey{uint8_t(name[5] - 'A' + 1), letter->scan};
  }
  return std::nullopt;
}

}  // namespace wv
