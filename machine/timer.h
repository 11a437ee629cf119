// Stand-in for the programmable interval timer: channel 0 drives interrupt 8,
// channel 2 drives the PC speaker through the system control port 61h.
// Emulated time is kept in periods of the timer's 1,193,180 Hz input clock,
// as an integer, so a divisor d gives a tick every d periods with no drift.
#pragma once
#include <cstdint>
#include <functional>

#include "machine/io_ports.h"

namespace wv {

constexpr uint32_t kTimerClockHz = 1193180;

// Ports 40h to 42h: the counters of channels 0 to 2; 43h: the control word.
constexpr uint16_t kTimerCounter0Port = 0x40;
constexpr uint16_t kTimerCounter2Port = 0x42;
constexpr uint16_t kTimerControlPort = 0x43;

class ProgrammableTimer : public PortDevice {
 public:
  static constexpr PortRange kPorts{kTimerCounter0Port, kTimerControlPort};

  // The counts cannot be read back: the editor never latches one.
  uint8_t In(uint16_t) override { return kFloatingBus; }
  void Out(uint16_t port, uint8_t value) override;

  // The control word (bits 7-6 channel, 5-4 access, 3-1 mode).
  void WriteControl(uint8_t value);
  // A channel's count, a byte at a time as the access mode says.
  void WriteCounter(int channel, uint8_t value);

  // Interrupt 8: run once per channel 0 period while set.
  std::function<void()> interrupt8;
  bool HandlerInstalled() const { return bool(interrupt8); }

  // Runs every tick that falls due up to `periods`, in order, each with Now()
  // at its own moment; then Now() is `periods`. Time never goes back.
  void RunUntil(uint64_t periods);
  uint64_t Now() const { return now; }
  uint32_t Channel0Divisor() const { return divisor; }
  // How often channel 0 was given a divisor while a handler was in place:
  // each is the start of a run.
  uint64_t HandlerStarts() const { return handlerStarts; }

  // Channel 2 in mode 0: its output goes low when a count is loaded and high
  // again that many periods later. Told of every load, with whether the load
  // was a single low byte (as a sound handler writes it).
  std::function<void(uint32_t count, bool lowByteOnly)> onChannel2Load;

 private:
  struct Channel {
    uint8_t access = 3;  // 1 low byte, 2 high byte, 3 low then high
    bool highNext = false;
    uint8_t low = 0;
  };
  static uint32_t CountOf(uint32_t value) { return value ? value : 65536; }

  Channel channels[3];
  uint32_t divisor = 65536;
  uint64_t handlerStarts = 0;
  uint64_t now = 0;
  uint64_t nextTick = 65536;
};

}  // namespace wv
