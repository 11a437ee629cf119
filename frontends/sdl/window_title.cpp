/*
 * Joins the program's name, a separator, an optional change mark and the file's name, which is
 * first made valid UTF-8.
 */
#include "frontends/sdl/window_title.h"

#include "host/utf8.h"

namespace wv {

namespace {

constexpr const char* kProgramName = "Wavecarver";
constexpr const char* kSeparator = " \u2014 ";  // an em dash between the program and the file
constexpr const char* kChangedMark = "*";

// Each piece that DecodeUtf8 rejects becomes one '?'; the others are copied unchanged.
std::string ValidUtf8(const std::string& text) {
  std::string valid;
  for (const std::string& character : Utf8Characters(text))
    valid += DecodeUtf8(character, 0).character == kNotUtf8 ? "?" : character;
  return valid;
}

}  // namespace

std::string WindowTitle(const ShownDocument& document) {
  // Without a name the changed flag does not show.
  if (document.name.empty()) return kProgramName;
  return std::string(kProgramName) + kSeparator + (document.changed ? kChangedMark : "") +
         ValidUtf8(document.name);
}

}  // namespace wv
