/*
 * Turns the words of the WV variable and the command line into one FrontEndOptions, and prints the
 * help from the same table that drives the parsing. ArgumentsWithDefaults joins the two sources
 * into one list, which ParseFrontEndOptions then walks once from left to right. Arguments that
 * begin with two dashes are looked up in kOptions, whose `take` functions store the value or
 * return a message; the others go on to the editor in their order. Parsing stops at the first
 * error, so a caller has to look at `error` before it uses the rest.
 */
#include "app/front_end_options.h"

#include <charconv>
#include <filesystem>
#include <sstream>

namespace wv {

// The header's extern declaration gives this constant external linkage; a const at namespace scope
// would otherwise be local to this file. It carries its own line end because the caller prints it
// with fputs, which adds none.
const char* const kVersionText = "Wavecarver V2.5\n";

namespace {

constexpr const char* kHelpHead =
    "usage: wv [switches] [options] [--] [sample files]\n"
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
constexpr int kHelpColumn = 24;            // where the option's meaning starts
constexpr uint32_t kMostWindowScale = 16;  // 10240x7680: more than any display today
// Ends the options; it goes on to the editor, which takes every argument
// after it as a sample file.
constexpr const char* kEndOfOptions = "--";
constexpr const char* kEndOfOptionsMeaning =
    "every argument after it is a sample file, whatever it begins with";

// Named from where the program started: the file dialogs change the current
// directory while the program runs.
std::string FromStartDirectory(const std::string& path) {
  // The error_code overload reports failure without throwing; the path then stays as it was typed.
  // The file need not exist yet.
  std::error_code error;
  const auto absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.string();
}

// A whole number into `count`; else `error`.
std::string TakeCount(const std::string& value, uint32_t& count, const char* error) {
  // from_chars skips no blanks and takes no sign for an unsigned type, so "", " 5", "-1" and "+5"
  // fail, as does a number past 32 bits. "12x" parses as 12 but stops before the x, which the test
  // of `end` turns into an error; `count` holds 12 by then, so callers must go by the returned
  // text.
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), count);
  return ec != std::errc() || end != value.data() + value.size() ? error : "";
}

// An option; `value` names its value in the help, null for one without.
// `take` stores it, and returns what is wrong with the value, or empty.
struct Option {
  const char* name;
  const char* value;
  const char* meaning;
  // A plain function pointer, so a lambda in the table can't capture anything; what it changes it
  // reaches through `o`.
  std::string (*take)(FrontEndOptions& o, const std::string& value);
};

// The common kinds of option: one that switches something on, one that
// names a file or a device.
template <bool FrontEndOptions::*flag>
std::string SetFlag(FrontEndOptions& o, const std::string&) {
  // The member is a template argument, which gives each flag its own function without state, as
  // Option::take needs.
  o.*flag = true;
  return "";
}
template <std::string FrontEndOptions::*text>
std::string SetText(FrontEndOptions& o, const std::string& value) {
  o.*text = value;
  return "";
}

// The order here is the order of the help's lines. A new entry is both parsed and listed without
// further code.
const Option kOptions[] = {
    {"--help", nullptr, "this text", SetFlag<&FrontEndOptions::help>},
    {"--version", nullptr, "the program's name and version", SetFlag<&FrontEndOptions::version>},
    {"--headless", nullptr, "no window and no sound card: run an events script on an emulated clock",
     SetFlag<&FrontEndOptions::headless>},
    {"--events", "FILE", "input from an events file (- : standard input)", SetText<&FrontEndOptions::events>},
    {"--screenshot", "FILE", "the screen as a PNG when the program ends",
     [](FrontEndOptions& o, const std::string& v) {
       // Made absolute now because the picture is written at the end of the run, when the current
       // directory may be another one.
       o.screenshot = FromStartDirectory(v);
       return std::string();
     }},
    {"--audio-out", "FILE", "what the sound devices produced, as a WAV file",
     SetText<&FrontEndOptions::audioOut>},
    {"--device-log", "FILE", "every byte the output handlers handed to their device",
     SetText<&FrontEndOptions::deviceLog>},
    {"--audio-in", "FILE", "the Sound Blaster's input from a WAV file or raw bytes",
     SetText<&FrontEndOptions::audioIn>},
    {"--quiet", nullptr, "no start-up lines on standard output", SetFlag<&FrontEndOptions::quiet>},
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
       o.machine.emsFrame = EmsFrame::kStrict;
       return std::string();
     }},
    {"--no-mouse", nullptr, "a machine without a mouse driver",
     [](FrontEndOptions& o, const std::string&) {
       o.machine.mousePresent = false;
       return std::string();
     }},
    {"--key-log", "FILE", "window: append each key code and button change to FILE",
     SetText<&FrontEndOptions::keyLog>},
    {"--scale", "N", "window: open at N times 640x480 (1 to 16)",
     [](FrontEndOptions& o, const std::string& v) {
       const std::string error = "--scale needs a number from 1 to " + std::to_string(kMostWindowScale);
       // TakeCount's own message is dropped for `error`, so "abc", 0 and 17 all get the same text
       // with the range in it. A typed 0 is refused, although 0 is the field's default when the
       // option is absent.
       const bool taken = TakeCount(v, o.windowScale, error.c_str()).empty();
       return taken && o.windowScale >= 1 && o.windowScale <= kMostWindowScale ? std::string() : error;
     }},
    {"--square-pixels", nullptr, "window: square screen pixels instead of a 4:3 picture",
     SetFlag<&FrontEndOptions::squarePixels>},
    {"--list-audio-devices", nullptr, "the playback and capture devices SDL sees",
     SetFlag<&FrontEndOptions::listAudioDevices>},
    {"--audio-device", "NAME", "window: play on this device instead of the system's",
     SetText<&FrontEndOptions::audioDevice>},
    {"--capture-device", "NAME", "window: record from this device instead of the system's",
     SetText<&FrontEndOptions::captureDevice>},
    // The editor reads this one itself.
    {"--dither", nullptr, "TPDF dither when sound files are converted to 8-bit",
     [](FrontEndOptions& o, const std::string&) {
       o.editorArguments.push_back("--dither");
       return std::string();
     }},
};

std::string UnknownOption(const std::string& name) { return "unknown option " + name + " (see wv --help)"; }

}  // namespace

std::vector<std::string> ArgumentsWithDefaults(const char* environment, int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  std::istringstream words(environment ? environment : "");
  // Words split at white space and quotes mean nothing here, so a value with a blank in it can't
  // come from the variable.
  for (std::string word; words >> word;) arguments.push_back(word);
  // Starts at 1 to leave out the program's name. Coming last, the command line wins for options
  // with a value: "--scale 3" in WV and "--scale 2" typed give 2.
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
    if (a == kEndOfOptions) {
      // Copies from `i`, not `i + 1`, so the editor gets the marker too: from "--quiet -- --x.raw"
      // it receives "--" and "--x.raw".
      o.editorArguments.insert(o.editorArguments.end(), arguments.begin() + std::ptrdiff_t(i),
                               arguments.end());
      return o;
    }
    const Option* option = nullptr;
    // The whole argument must equal the name, so "--scale=2" matches nothing.
    for (const Option& candidate : kOptions)
      if (a == candidate.name) option = &candidate;
    // The second test also keeps the `++i` below inside the list when an option that takes a value
    // comes last.
    if (!option || (option->value && i + 1 >= arguments.size())) {
      o.error = UnknownOption(a);
      return o;
    }
    // The next argument is taken as the value whatever it begins with, and `++i` keeps the loop
    // from parsing it again.
    o.error = option->take(o, option->value ? arguments[++i] : "");
    // Help and version end the parsing at once: "--help --bogus" shows the help, while "--bogus
    // --help" reports the error.
    if (!o.error.empty() || o.help || o.version) return o;
  }
  return o;
}

std::string HelpText() {
  std::string text = kHelpHead;
  const auto addLine = [&text](const std::string& name, const char* meaning) {
    std::string line = "  " + name;
    // Pads to the column, with at least one blank after a long name: "  --quiet" has 9 characters
    // and grows to 24, "  --capture-device NAME" has 23 and gets a single blank.
    line.resize(std::max<size_t>(line.size() + 1, kHelpColumn), ' ');
    text += line + meaning + "\n";
  };
  for (const Option& option : kOptions)
    addLine(std::string(option.name) + (option.value ? std::string(" ") + option.value : ""), option.meaning);
  // The marker isn't in kOptions, since the parser handles it before the lookup, so its line is
  // added by hand.
  addLine(kEndOfOptions, kEndOfOptionsMeaning);
  return text;
}

}  // namespace wv
