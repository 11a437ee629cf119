#include "frontends/script/events_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <sstream>

#include "machine/bios_keys.h"

namespace wv {

namespace {

constexpr size_t kQuotedLineBytes = 80;   // of a bad line, in its message
constexpr size_t kReadBytes = 64 * 1024;  // taken from the file at a time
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

EventsReader::EventsReader(Read read) : read(std::move(read)), buffer(kReadBytes) {
  // Named from where the program started: the file dialogs change the
  // current directory while a script runs.
  std::error_code error;
  startDirectory = std::filesystem::current_path(error);
}

bool EventsReader::ReadLine(std::string& line) {
  line.clear();
  while (line.size() <= kMaxEventsLineBytes) {
    if (next == filled) {
      next = 0;
      filled = read(buffer.data(), buffer.size());
      if (filled == 0) return !line.empty();
    }
    const char* from = buffer.data() + next;
    const char* newline = static_cast<const char*>(std::memchr(from, '\n', filled - next));
    const size_t length = newline ? size_t(newline - from) : filled - next;
    line.append(from, length);
    next += length + (newline ? 1 : 0);
    if (newline) return true;
  }
  return true;  // too long already: malformed, whatever follows
}

bool EventsReader::ReadMore(std::deque<ScriptEvent>& events) {
  const size_t had = events.size();
  std::string raw;
  while (!over && events.size() == had) {
    if (ReadLine(raw)) {
      over = !ParseLine(raw, events);
      // None of a malformed line is played.
      if (over) events.resize(had);
    } else {
      over = true;
      if (now > lastAt) {
        ScriptEvent end;
        end.kind = ScriptEvent::End;
        end.atMicros = now;
        events.push_back(end);
      }
    }
  }
  if (events.size() > had) lastAt = events.back().atMicros;
  return events.size() > had;
}

bool EventsReader::ParseLine(const std::string& raw, std::deque<ScriptEvent>& events) {
  ++number;
  auto fail = [&](const std::string& why) {
    error = "events file line " + std::to_string(number) + ": " + why + ": " +
            Trim(raw.substr(0, kQuotedLineBytes));
    return false;
  };
  if (raw.size() > kMaxEventsLineBytes) return fail("line longer than 64 KB");
  // A comment starts with '#' at the start of a line or after a blank, so
  // "a#b.png" is a name; "key #" types one, and text lines type it all.
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::string trimmed = Trim(line);
  if (trimmed.rfind("key #", 0) != 0 && trimmed.rfind("text ", 0) != 0)
    if (const size_t comment = CommentStart(line); comment != std::string::npos) line.erase(comment);
  line = Trim(line);
  if (line.empty()) return true;
  const size_t space = line.find(' ');
  const std::string verb = line.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
  ScriptEvent e;
  e.kind = ScriptEvent::Key;
  e.atMicros = now;
  e.line = number;
  if (verb == "key") {
    const std::vector<std::optional<BiosKey>> typed = TypedKeys(rest);
    const std::optional<BiosKey> key = typed.size() == 1 ? typed.front() : NamedKey(rest);
    if (!key) return fail("unknown key");
    e.key = *key;
    events.push_back(e);
  } else if (verb == "text") {
    // The rest of the line as it stands, blanks included.
    const size_t at = raw.find("text") + 4;
    std::string typed = at < raw.size() ? raw.substr(at + 1) : "";
    std::erase(typed, '\r');
    for (const std::optional<BiosKey>& key : TypedKeys(typed)) {
      if (!key) return fail("character that no key types");
      e.key = *key;
      events.push_back(e);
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
    events.push_back(e);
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
    events.push_back(e);
  } else if (verb == "screenshot" || verb == "state" || verb == "drop") {
    if (rest.empty()) return fail("expected a file name");
    e.kind = verb == "state"  ? ScriptEvent::State
             : verb == "drop" ? ScriptEvent::Drop
                              : ScriptEvent::Screenshot;
    // Whole paths, as a desktop drops them.
    e.path = (startDirectory / rest).string();
    events.push_back(e);
  } else {
    return fail("unknown event");
  }
  return true;
}

ParsedScript ParseEventsText(const std::string& text) {
  size_t taken = 0;
  EventsReader reader([&](char* into, size_t most) {
    const size_t n = std::min(most, text.size() - taken);
    std::memcpy(into, text.data() + taken, n);
    taken += n;
    return n;
  });
  std::deque<ScriptEvent> events;
  while (reader.ReadMore(events)) {
  }
  return {std::vector<ScriptEvent>(events.begin(), events.end()), reader.Error()};
}

std::unique_ptr<EventsReader> OpenEventsFile(const std::string& path, std::string& error) {
  // Descriptors the DOS shell does not inherit.
  int opened = -1;
  if (path == kStandardInput) {
    // The script keeps standard input to itself: the shell's comes to its
    // end at once, as it did when the whole script was read before the run.
    opened = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0) {
      dup2(nothing, STDIN_FILENO);
      close(nothing);
    }
  } else {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
      error = "cannot read events file " + path + ": a directory";
      return nullptr;
    }
    opened = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (opened < 0) {
    error = "cannot read events file " + path;
    return nullptr;
  }
  // Shared by the copies std::function makes; closed with the last.
  const std::shared_ptr<const int> file(new int(opened), [](const int* fd) {
    close(*fd);
    delete fd;
  });
  return std::make_unique<EventsReader>([file](char* into, size_t most) {
    // A pipe gives what has come: the script is read as it is written.
    ssize_t n;
    while ((n = ::read(*file, into, most)) < 0 && errno == EINTR) {
    }
    return n > 0 ? size_t(n) : size_t(0);
  });
}

}  // namespace wv
