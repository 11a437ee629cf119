#include "app/front_end_options.h"

#include <charconv>
#include <cstring>

namespace wv {

FrontEndOptions ParseFrontEndOptions(int argc, const char* const* argv) {
  FrontEndOptions o;
  struct Valued {
    const char* name;
    std::string* value;
  };
  const Valued valued[] = {{"--events", &o.events},
                           {"--screenshot", &o.screenshot},
                           {"--audio-out", &o.audioOut},
                           {"--device-log", &o.deviceLog},
                           {"--audio-in", &o.audioIn},
                           {"--key-log", &o.keyLog},
                           {"--audio-device", &o.audioDevice},
                           {"--capture-device", &o.captureDevice}};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--headless") {
      o.headless = true;
      continue;
    }
    if (a == "--square-pixels") {
      o.squarePixels = true;
      continue;
    }
    if (a == "--strict-ems") {
      o.machine.emsFrame = EmsFrame::kStrict;
      continue;
    }
    if (a == "--list-audio-devices") {
      o.listAudioDevices = true;
      continue;
    }
    if (a == "--no-mouse") {
      o.machine.mousePresent = false;
      continue;
    }
    bool taken = false;
    for (const Valued& v : valued) {
      if (a != v.name) continue;
      if (i + 1 >= argc) {
        o.error = a + " needs a value";
        return o;
      }
      *v.value = argv[++i];
      taken = true;
    }
    struct Counted {
      const char* name;
      uint32_t* value;
      const char* error;
    };
    const Counted counted[] = {{"--ems-kb", &o.machine.emsKilobytes, "--ems-kb needs a number of kilobytes"},
                               {"--undo-mb", &o.undoMegabytes, "--undo-mb needs a number of megabytes"}};
    for (const Counted& c : counted) {
      if (a != c.name) continue;
      const char* n = i + 1 < argc ? argv[++i] : "";
      const auto [end, ec] = std::from_chars(n, n + std::strlen(n), *c.value);
      if (ec != std::errc() || *end) {
        o.error = c.error;
        return o;
      }
      taken = true;
    }
    if (!taken) o.editorArguments.push_back(a);
  }
  return o;
}

}  // namespace wv
