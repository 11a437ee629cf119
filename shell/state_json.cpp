#include "shell/state_json.h"

#include <cstdio>

#include "shell/editor.h"

namespace wv {

namespace {

// The length of the well-formed UTF-8 character at `at`, or 0 when the bytes
// there are not one (a stray continuation, a cut or overlong sequence, a
// surrogate, a code point past U+10FFFF).
size_t Utf8Length(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return uint8_t(text[i]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
  const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  const uint8_t second = byte(at + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

void AppendEscape(std::string& out, uint8_t byte) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", byte);
  out += escape;
}

// A JSON string. A byte that is not part of a UTF-8 character is written as
// the code point of the same number, so any name gives valid JSON.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (size_t at = 0; at < text.size();) {
    const uint8_t c = uint8_t(text[at]);
    const size_t length = Utf8Length(text, at);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || length == 0) {
      AppendEscape(out, c);
    } else {
      out.append(text, at, length);
      at += length;
      continue;
    }
    ++at;
  }
  return out + "\"";
}
}  // namespace

std::string StateJson(const Editor& ed) {
  std::string json = "{";
  auto field = [&json](const char* name, long long value) {
    json.append("\"").append(name).append("\":").append(std::to_string(value)).append(",");
  };
  field("EditLen", ed.sample.EditLen);
  field("EditFree", ed.sample.EditFree);
  field("StoreCapacity", ed.sample.StoreCapacity);
  field("ViewBegin", ed.view.ViewBegin);
  field("ViewEnd", ed.view.ViewEnd);
  field("Zoom", ed.view.Zoom);
  field("AreaBegin", ed.sample.AreaBegin);
  field("AreaEnd", ed.sample.AreaEnd);
  field("Pos", ed.view.Pos);
  field("CutLen", ed.clipboard.CutLen);
  field("ClipboardSize", ed.clipboard.ClipboardSize);
  field("Speed", ed.sample.Speed);
  field("Loop", ed.play.Loop);
  field("OutputDevice", ed.play.OutputDevice);
  field("EnvelopeView", ed.view.EnvelopeView);
  json += "\"FileName\":" + Quoted(ed.sample.FileName);
  // 0 forward, 1 ping-pong, as WAV's smpl numbers them.
  json += ",\"LoopType\":" + std::to_string(int(ed.sample.loopType)) + "}";
  return json;
}

}  // namespace wv
