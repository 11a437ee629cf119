// What the Sound Blaster's input hears: a file, the microphone.
#pragma once
#include <cstdint>

namespace wv {

class SoundInput {
 public:
  // One unsigned 8-bit sample for a read at the emulated moment `periods`.
  virtual uint8_t Read(uint64_t periods) = 0;
  // Told when the card's speaker is switched off, as the digitizer and the
  // scope do before they listen: a microphone opened then has sound by the
  // first read.
  virtual void Listen() {}

 protected:
  ~SoundInput() = default;
};

}  // namespace wv
