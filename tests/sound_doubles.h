// The test's own functions in the places of the machine's sound seams: the
// device log and the Sound Blaster's input.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>

#include "host/device_log.h"
#include "machine/sound_input.h"

namespace wv::testing {

class LogCalls : public DeviceLog {
 public:
  explicit LogCalls(std::function<void(uint8_t)> call = nullptr) : call(std::move(call)) {}
  void Append(uint8_t byte) override { call(byte); }
  std::function<void(uint8_t)> call;
};

class InputCalls : public SoundInput {
 public:
  explicit InputCalls(std::function<uint8_t(uint64_t)> call = nullptr) : call(std::move(call)) {}
  uint8_t Read(uint64_t periods) override { return call(periods); }
  std::function<uint8_t(uint64_t)> call;
};

}  // namespace wv::testing
