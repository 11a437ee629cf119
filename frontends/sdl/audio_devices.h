// The sound devices SDL sees, by the names it gives them, and the choice of
// one by name (--list-audio-devices, --audio-device, --capture-device).
#pragma once
#include <string>

namespace wv {

// Empty names stand for the system's own choice.
struct AudioDeviceChoice {
  std::string playback, capture;
};

// The sound driver and its playback and capture devices, a heading and one
// name a line each; "" after saying why on standard error when there is
// no sound at all.
std::string AudioDeviceList();

// What is wrong with the choice (a named device SDL does not see), or "".
std::string CheckAudioDevices(const AudioDeviceChoice& choice);

// The name to hand SDL: none for the system's own choice.
inline const char* DeviceNameOrDefault(const std::string& name) {
  return name.empty() ? nullptr : name.c_str();
}

}  // namespace wv
