/*
 * Sorts an SDL key press into one of four outcomes by tests in a fixed order, the first match
 * deciding: full screen, modifiers, named keys, the keypad, letters with Ctrl or Alt, and last the
 * text input. Keys with a name get their code through NamedKey. A press left to text input gets
 * its codes from TextKeys once the characters arrive.
 */
#include "frontends/sdl/sdl_keys.h"

#include "machine/bios_keys.h"

namespace wv {

namespace {

struct NamedSym {
  SDL_Keycode sym;
  const char* name;
};

constexpr NamedSym kNamedSyms[] = {
    {SDLK_ESCAPE, "ESC"},  {SDLK_RETURN, "ENTER"},  {SDLK_KP_ENTER, "ENTER"}, {SDLK_BACKSPACE, "BACKSPACE"},
    {SDLK_INSERT, "INS"},  {SDLK_DELETE, "DEL"},    {SDLK_HOME, "HOME"},      {SDLK_END, "END"},
    {SDLK_PAGEUP, "PGUP"}, {SDLK_PAGEDOWN, "PGDN"}, {SDLK_UP, "UP"},          {SDLK_DOWN, "DOWN"},
    {SDLK_LEFT, "LEFT"},   {SDLK_RIGHT, "RIGHT"},   {SDLK_F1, "F1"},          {SDLK_F2, "F2"},
    {SDLK_F3, "F3"},       {SDLK_F4, "F4"},         {SDLK_F5, "F5"},          {SDLK_F6, "F6"},
    {SDLK_F7, "F7"},       {SDLK_F8, "F8"},         {SDLK_F9, "F9"},          {SDLK_F10, "F10"},
    {SDLK_F11, "F11"},     {SDLK_F12, "F12"},
};

// With Num Lock off the keypad is the cursor block; with it on it types digits.
constexpr NamedSym kKeypadCursorSyms[] = {
    {SDLK_KP_7, "HOME"},  {SDLK_KP_8, "UP"},       {SDLK_KP_9, "PGUP"}, {SDLK_KP_4, "LEFT"},
    {SDLK_KP_6, "RIGHT"}, {SDLK_KP_1, "END"},      {SDLK_KP_2, "DOWN"}, {SDLK_KP_3, "PGDN"},
    {SDLK_KP_0, "INS"},   {SDLK_KP_PERIOD, "DEL"},
};

constexpr SDL_Keycode kModifierSyms[] = {
    SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL,    SDLK_RCTRL,        SDLK_LALT,       SDLK_RALT,
    SDLK_LGUI,   SDLK_RGUI,   SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR, SDLK_SCROLLLOCK, SDLK_MODE,
};

// The result of NamedKey is used unchecked, so every name passed here, those in the tables
// included, has to be one it knows.
KeyDownMapping CodeOf(const char* name) { return {KeyDownMapping::Code, *NamedKey(name)}; }

bool IsLetter(SDL_Keycode sym) { return sym >= SDLK_a && sym <= SDLK_z; }

}  // namespace

KeyDownMapping MapKeyDown(SDL_Keycode sym, uint16_t mod) {
  const bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL;
  // Only the left Alt: AltGr (right Alt, or Ctrl+Alt) types characters on
  // many layouts.
  const bool alt = (mod & KMOD_LALT) && !ctrl;
  // Tested before kNamedSyms, which would turn both of these keys into a plain ENTER.
  if (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) return {KeyDownMapping::FullScreen, {0, 28}};
  for (const SDL_Keycode modifier : kModifierSyms)
    if (sym == modifier) return {KeyDownMapping::Unbuffered, {}};
  if (sym == SDLK_TAB) return CodeOf(shift ? "SHIFT-TAB" : "TAB");
  for (const NamedSym& k : kNamedSyms)
    if (sym == k.sym) return CodeOf(k.name);
  // With Num Lock on, the keypad digits fall through this to the text input.
  if (!(mod & KMOD_NUM))
    for (const NamedSym& k : kKeypadCursorSyms)
      if (sym == k.sym) return CodeOf(k.name);
  // The middle key has no entry in the cursor table, so without Num Lock it puts nothing in the
  // buffer.
  if (sym == SDLK_KP_5 && !(mod & KMOD_NUM)) return {KeyDownMapping::Unbuffered, {}};
  // Ctrl together with either Alt may be AltGr, so such a letter goes on to Text below.
  if (IsLetter(sym) && ctrl && !(mod & KMOD_ALT)) {
    // SDLK_c gives 'A' + 2, so the name is "CTRL-C"; the final 0 ends the string.
    const char name[] = {'C', 'T', 'R', 'L', '-', char('A' + (sym - SDLK_a)), 0};
    return CodeOf(name);
  }
  // Alt and a letter: no ASCII byte, the letter's scan code.
  if (IsLetter(sym) && alt) return {KeyDownMapping::Code, {0, CharacterKey(char(sym))->scan}};
  if (alt) return {KeyDownMapping::Unbuffered, {}};
  return {KeyDownMapping::Text, {}};
}

std::vector<BiosKey> TextKeys(std::string_view utf8) {
  std::vector<BiosKey> keys;
  for (const std::optional<BiosKey>& key : TypedKeys(utf8))
    if (key) keys.push_back(*key);
  return keys;
}

}  // namespace wv
