#include "shell/state_json.h"

#include <cstdio>

#include "shell/editor.h"

namespace wv {

namespace {
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}
}  // namespace

std::string StateJson(const Editor& ed) {
  std::string json = "{";
  auto field = [&json](const char* name, long long value) {
    json.append("\"").append(name).append("\":").append(std::to_string(value)).append(",");
  };
  field("EditLen", ed.EditLen);
  field("EditFree", ed.EditFree);
  field("StoreCapacity", ed.StoreCapacity);
  field("ViewBegin", ed.ViewBegin);
  field("ViewEnd", ed.ViewEnd);
  field("Zoom", ed.Zoom);
  field("AreaBegin", ed.AreaBegin);
  field("AreaEnd", ed.AreaEnd);
  field("Pos", ed.Pos);
  field("CutLen", ed.CutLen);
  field("ClipboardSize", ed.ClipboardSize);
  field("Speed", ed.Speed);
  field("Loop", ed.Loop);
  field("OutputDevice", ed.OutputDevice);
  field("EnvelopeView", ed.EnvelopeView);
  json += "\"FileName\":" + Quoted(ed.FileName) + "}";
  return json;
}

}  // namespace wv
