// Where the sound devices hand every byte a sound handler gives them: the
// sample byte for the two DACs, the pulse count for the PC speaker.
#pragma once
#include <cstdint>

namespace wv {

class DeviceLog {
 public:
  virtual void Append(uint8_t byte) = 0;

 protected:
  ~DeviceLog() = default;
};

}  // namespace wv
