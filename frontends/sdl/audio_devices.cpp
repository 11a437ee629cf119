/*
 * Lists the sound devices and checks a choice of them by name. Both entry points hold an
 * AudioSubsystem while they ask, since SDL lists devices only with its audio up, and both read the
 * names through DeviceNames. An empty string means failure from the list but success from the
 * check.
 */
#include "frontends/sdl/audio_devices.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

namespace wv {

namespace {

constexpr int kPlayback = 0, kCapture = 1;  // SDL's iscapture

// The audio subsystem for as long as it lives; SDL counts the users.
class AudioSubsystem {
 public:
  AudioSubsystem() : up(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {}
  ~AudioSubsystem() {
    // A failed init added no count, so quitting then could take away another user's.
    if (up) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  AudioSubsystem(const AudioSubsystem&) = delete;
  AudioSubsystem& operator=(const AudioSubsystem&) = delete;
  bool Up() const { return up; }

 private:
  bool up;
};

std::vector<std::string> DeviceNames(int isCapture) {
  std::vector<std::string> names;
  // SDL's -1 for a list it cannot determine runs the loop zero times; a device whose name comes
  // back null is left out.
  for (int i = 0, n = SDL_GetNumAudioDevices(isCapture); i < n; ++i)
    if (const char* name = SDL_GetAudioDeviceName(i, isCapture)) names.push_back(name);
  return names;
}

std::string Listed(const char* heading, const std::vector<std::string>& names) {
  std::string text = std::string(heading) + "\n";
  for (const std::string& name : names) text += "  " + name + "\n";
  if (names.empty()) text += "  (none)\n";
  return text;
}

// "" when name is the system's choice or a device SDL sees.
std::string Missing(const std::string& name, int isCapture) {
  if (name.empty()) return "";
  for (const std::string& seen : DeviceNames(isCapture))
    if (seen == name) return "";
  return std::string("there is no ") + (isCapture ? "capture" : "playback") + " device \"" + name +
         "\" (see wv --list-audio-devices)";
}

}  // namespace

std::string AudioDeviceList() {
  const AudioSubsystem audio;
  if (!audio.Up()) {
    std::fprintf(stderr, "wv: no sound: %s\n", SDL_GetError());
    return "";
  }
  return std::string("Sound driver: ") + SDL_GetCurrentAudioDriver() + "\n" +
         Listed("Playback devices:", DeviceNames(kPlayback)) +
         Listed("Capture devices:", DeviceNames(kCapture));
}

std::string CheckAudioDevices(const AudioDeviceChoice& choice) {
  // With both names empty SDL is not started, so a machine without sound passes.
  if (choice.playback.empty() && choice.capture.empty()) return "";
  const AudioSubsystem audio;
  if (!audio.Up()) return std::string("no sound devices: ") + SDL_GetError();
  const std::string playback = Missing(choice.playback, kPlayback);
  // A missing playback device is reported first and hides a missing capture one.
  return playback.empty() ? Missing(choice.capture, kCapture) : playback;
}

}  // namespace wv
