#include "frontends/script/events_file.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "machine/bios_keys.h"

namespace wv {

namespace {

constexpr size_t kMaxLineBytes = 64 * 1024;
constexpr size_t kQuotedLineBytes = 80;  // of a bad line, in its message
constexpr long long kMaxWaitMillis = 365LL * 24 * 60 * 60 * 1000;
// Far beyond any run, and well inside what the timer's periods can count.
constexpr uint64_t kMaxScriptMicros = uint64_t(1) << 60;

size_t CommentStart(const std::string& line) {
  for (size_t at = line.find('#'); at != std::string::npos; at = line.find('#', at + 1))
    if (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t') return at;
  return std::string::npos;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool ParseInt(const std::string& s, long long& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

ParsedScript ParseEventsText(const std::string& text) {
  ParsedScript script;
  std::istringstream in(text);
  std::string raw;
  uint64_t now = 0;
  for (int number = 1; std::getline(in, raw); ++number) {
    auto fail = [&](const std::string& why) {
      script.error = "events file line " + std::to_string(number) + ": " + why + ": " +
                     Trim(raw.substr(0, kQuotedLineBytes));
      return script;
    };
    if (raw.size() > kMaxLineBytes) return fail("line longer than 64 KB");
    // A comment starts with '#' at the start of a line or after a blank, so
    // "a#b.png" is a name; "key #" types one, and text lines type it all.
    std::string line = raw;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trim(line);
    if (trimmed.rfind("key #", 0) != 0 && trimmed.rfind("text ", 0) != 0)
      if (const size_t comment = CommentStart(line); comment != std::string::npos) line.erase(comment);
    line = Trim(line);
    if (line.empty()) continue;
    const size_t space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    ScriptEvent e;
    e.kind = ScriptEvent::Key;
    e.atMicros = now;
    e.line = number;
    if (verb == "key") {
      std::optional<BiosKey> key = rest.size() == 1 ? CharacterKey(rest[0]) : NamedKey(rest);
      if (!key) return fail("unknown key");
      e.key = *key;
      script.events.push_back(e);
    } else if (verb == "text") {
      // The rest of the line as it stands, blanks included.
      const size_t at = raw.find("text") + 4;
      const std::string typed = at < raw.size() ? raw.substr(at + 1) : "";
      for (const char c : typed) {
        if (c == '\r') continue;
        const auto key = CharacterKey(c);
        if (!key) return fail("character that no key types");
        e.key = *key;
        script.events.push_back(e);
      }
    } else if (verb == "mouse") {
      std::istringstream args(rest);
      std::string xs, ys, bs, extra;
      long long x, y, b;
      args >> xs >> ys >> bs;
      if (args >> extra || !ParseInt(xs, x) || !ParseInt(ys, y) || !ParseInt(bs, b) || x < 0 || x > 639 ||
          y < 0 || y > 479 || b < 0 || b > 3)
        return fail("expected mouse X Y B");
      e.kind = ScriptEvent::Mouse;
      e.x = int(x), e.y = int(y), e.buttons = int(b);
      script.events.push_back(e);
    } else if (verb == "wait") {
      long long ms;
      if (!ParseInt(rest, ms) || ms < 0) return fail("expected wait MS");
      if (ms > kMaxWaitMillis) return fail("wait longer than a year");
      if (now + uint64_t(ms) * 1000 > kMaxScriptMicros) return fail("script longer than the clock can count");
      now += uint64_t(ms) * 1000;
    } else if (verb == "wheel") {
      if (rest != "up" && rest != "down") return fail("expected wheel up or wheel down");
      e.kind = ScriptEvent::Wheel;
      e.notches = rest == "up" ? 1 : -1;
      script.events.push_back(e);
    } else if (verb == "screenshot" || verb == "state" || verb == "drop") {
      if (rest.empty()) return fail("expected a file name");
      e.kind = verb == "state"  ? ScriptEvent::State
               : verb == "drop" ? ScriptEvent::Drop
                                : ScriptEvent::Screenshot;
      // Named from where the program started: the file dialogs change the
      // current directory while a script runs (and a desktop drops whole paths).
      std::error_code error;
      const auto path = std::filesystem::absolute(rest, error);
      e.path = error ? rest : path.string();
      script.events.push_back(e);
    } else {
      return fail("unknown event");
    }
  }
  if (now > (script.events.empty() ? 0 : script.events.back().atMicros)) {
    ScriptEvent end;
    end.kind = ScriptEvent::End;
    end.atMicros = now;
    script.events.push_back(end);
  }
  return script;
}

ParsedScript ParseEventsFile(const std::string& path) {
  std::ostringstream text;
  if (path == kStandardInput) {
    text << std::cin.rdbuf();
    return ParseEventsText(text.str());
  }
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored))
    return {{}, "cannot read events file " + path + ": a directory"};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {{}, "cannot read events file " + path};
  text << in.rdbuf();
  return ParseEventsText(text.str());
}

}  // namespace wv
