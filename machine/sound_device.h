// What the three sound stand-ins share: each sits on the I/O bus, turns what
// is written to its ports into a level of its own in the mix over emulated
// time, and hands the device log the bytes a sound handler gave it.
#pragma once
#include <cstdint>

#include "host/device_log.h"
#include "machine/audio_renderer.h"
#include "machine/io_ports.h"
#include "machine/timer.h"

namespace wv {

class SoundDevice : public PortDevice {
 public:
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  void LogTo(DeviceLog& sink) { log = &sink; }

 protected:
  SoundDevice(const ProgrammableTimer& timer, AudioRenderer& mix, AudioRenderer::Source source)
      : timer(timer), mix(mix), source(source) {}
  ~SoundDevice() = default;

  // The device's level, -1..1, from the emulated moment `periods` on.
  void SetLevel(uint64_t periods, float level) { mix.SetLevel(source, periods, level); }
  void SetLevel(float level) { SetLevel(timer.Now(), level); }
  void Log(uint8_t byte) {
    if (log) log->Append(byte);
  }
  // An unsigned 8-bit converter's output, 128 the middle.
  static float DacLevel(uint8_t value) { return (int(value) - 128) / 128.0f; }

  const ProgrammableTimer& timer;

 private:
  AudioRenderer& mix;
  const AudioRenderer::Source source;
  DeviceLog* log = nullptr;
};

}  // namespace wv
