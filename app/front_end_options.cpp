#include "app/front_end_options.h"

#include <charconv>
#include <filesystem>
#include <sstream>

namespace wv {

const char* const kVersionText = "Wavecarver V2.5\n";

namespace {

constexpr const char* kHelpHead =
    "usage: wv [switches] [options] [sample files]\n"
    "\n"
    "Switches of the editor (the WV environment variable holds defaults, taken\n"
    "as if written first):\n"
    "  /M                    640x480 black and white graphics mode\n"
    "  /E                    use expanded (EMS) memory\n"
    "  /S                    initialize the Sound Blaster (play and record through it)\n"
    "  /X1                   play through a Covox on the printer port LPT1\n"
    "  /C1 ... /C8           a Clipboard of 64 KB ... 512 KB (/C0: none, the default)\n"
    "  /?                    the editor's own usage text\n"
    "\n"
    "Options:\n";
constexpr int kHelpColumn = 24;  // where the option's meaning starts

// Named from where the program started: the file dialogs change the current
// directory while the program runs.
std::string FromStartDirectory(const std::string& path) {
  std::error_code error;
  const auto absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.string();
}

// A whole number into `count`; else `error`.
std::string TakeCount(const std::string& value, uint32_t& count, const char* error) {
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), count);
  return ec != std::errc() || end != value.data() + value.size() ? error : "";
}

// An option; `value` names its value in the help, null for one without.
// `take` stores it, and returns what is wrong with the value, or empty.
struct Option {
  const char* name;
  const char* value;
  const char* meaning;
  std::string (*take)(FrontEndOptions& o, const std::string& value);
};

const Option kOptions[] = {
    {"--help", nullptr, "this text",
     [](FrontEndOptions& o, const std::string&) { return o.help = true, std::string(); }},
    {"--version", nullptr, "the program's name and version",
     [](FrontEndOptions& o, const std::string&) { return o.version = true, std::string(); }},
    {"--headless", nullptr, "no window and no sound card: run an events script on an emulated clock",
     [](FrontEndOptions& o, const std::string&) { return o.headless = true, std::string(); }},
    {"--events", "FILE", "input from an events file (- : standard input)",
     [](FrontEndOptions& o, const std::string& v) { return o.events = v, std::string(); }},
    {"--screenshot", "FILE", "the screen as a PNG when the program ends",
     [](FrontEndOptions& o, const std::string& v) {
       return o.screenshot = FromStartDirectory(v), std::string();
     }},
    {"--audio-out", "FILE", "what the sound devices produced, as a WAV file",
     [](FrontEndOptions& o, const std::string& v) { return o.audioOut = v, std::string(); }},
    {"--device-log", "FILE", "every byte the output handlers handed to their device",
     [](FrontEndOptions& o, const std::string& v) { return o.deviceLog = v, std::string(); }},
    {"--audio-in", "FILE", "the Sound Blaster's input from a WAV file or raw bytes",
     [](FrontEndOptions& o, const std::string& v) { return o.audioIn = v, std::string(); }},
    {"--quiet", nullptr, "no start-up lines on standard output",
     [](FrontEndOptions& o, const std::string&) { return o.quiet = true, std::string(); }},
    {"--ems-kb", "N", "size of the expanded-memory pool in KB (0: none)",
     [](FrontEndOptions& o, const std::string& v) {
       return TakeCount(v, o.machine.emsKilobytes, "--ems-kb needs a number of kilobytes");
     }},
    {"--undo-mb", "N", "the undo history's bound in MB (0: no history)",
     [](FrontEndOptions& o, const std::string& v) {
       return TakeCount(v, o.undoMegabytes, "--undo-mb needs a number of megabytes");
     }},
    {"--strict-ems", nullptr, "an EMS frame where only the mapped pages can be reached",
     [](FrontEndOptions& o, const std::string&) {
       return o.machine.emsFrame = EmsFrame::kStrict, std::string();
     }},
    {"--no-mouse", nullptr, "a machine without a mouse driver",
     [](FrontEndOptions& o, const std::string&) { return o.machine.mousePresent = false, std::string(); }},
    {"--key-log", "FILE", "window: append each key code and button change to FILE",
     [](FrontEndOptions& o, const std::string& v) { return o.keyLog = v, std::string(); }},
    {"--square-pixels", nullptr, "window: square screen pixels instead of a 4:3 picture",
     [](FrontEndOptions& o, const std::string&) { return o.squarePixels = true, std::string(); }},
    {"--list-audio-devices", nullptr, "the playback and capture devices SDL sees",
     [](FrontEndOptions& o, const std::string&) { return o.listAudioDevices = true, std::string(); }},
    {"--audio-device", "NAME", "window: play on this device instead of the system's",
     [](FrontEndOptions& o, const std::string& v) { return o.audioDevice = v, std::string(); }},
    {"--capture-device", "NAME", "window: record from this device instead of the system's",
     [](FrontEndOptions& o, const std::string& v) { return o.captureDevice = v, std::string(); }},
    // The editor reads this one itself.
    {"--dither", nullptr, "TPDF dither when sound files are converted to 8-bit",
     [](FrontEndOptions& o, const std::string&) {
       return o.editorArguments.push_back("--dither"), std::string();
     }},
};

std::string UnknownOption(const std::string& name) { return "unknown option " + name + " (see wv --help)"; }

}  // namespace

std::vector<std::string> ArgumentsWithDefaults(const char* environment, int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  std::istringstream words(environment ? environment : "");
  for (std::string word; words >> word;) arguments.push_back(word);
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  return arguments;
}

FrontEndOptions ParseFrontEndOptions(const std::vector<std::string>& arguments) {
  FrontEndOptions o;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // "-" and "-x" are not options; the editor passes over them.
    if (a.rfind("--", 0) != 0) {
      o.editorArguments.push_back(a);
      continue;
    }
    const Option* option = nullptr;
    for (const Option& candidate : kOptions)
      if (a == candidate.name) option = &candidate;
    if (!option || (option->value && i + 1 >= arguments.size())) {
      o.error = UnknownOption(a);
      return o;
    }
    o.error = option->take(o, option->value ? arguments[++i] : "");
    if (!o.error.empty() || o.help || o.version) return o;
  }
  return o;
}

std::string HelpText() {
  std::string text = kHelpHead;
  for (const Option& option : kOptions) {
    std::string line =
        std::string("  ") + option.name + (option.value ? std::string(" ") + option.value : "");
    line.resize(std::max<size_t>(line.size() + 1, kHelpColumn), ' ');
    text += line + option.meaning + "\n";
  }
  return text;
}

}  // namespace wv
