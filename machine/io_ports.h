// The I/O bus as the IN and OUT instructions see it: each device answers the
// ports it decodes, and the bus hands every access to the device whose ports
// these are. A read of a port nobody decodes finds the bus floating.
#pragma once
#include <array>
#include <cstdint>

namespace wv {

// The interrupt controller's command port: the end of interrupt a handler
// writes there needs no answer here, so no device decodes it.
constexpr uint16_t kInterruptControllerPort = 0x20;
constexpr uint8_t kFloatingBus = 0xFF;

struct PortRange {
  uint16_t first, last;
};

class PortDevice {
 public:
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;

 protected:
  ~PortDevice() = default;
};

class IoPorts {
 public:
  // The ports the PC's cards decode: the first 1024.
  static constexpr uint16_t kPortCount = 0x400;

  // From now on `device` answers the ports of `range`.
  void Connect(PortRange range, PortDevice& device) {
    for (uint32_t port = range.first; port <= range.last && port < kPortCount; ++port)
      decoders[port] = &device;
  }

  void Out(uint16_t port, uint8_t value) {
    if (PortDevice* device = DecoderOf(port)) device->Out(port, value);
  }
  uint8_t In(uint16_t port) {
    PortDevice* device = DecoderOf(port);
    return device ? device->In(port) : kFloatingBus;
  }

 private:
  PortDevice* DecoderOf(uint16_t port) const { return port < kPortCount ? decoders[port] : nullptr; }

  std::array<PortDevice*, kPortCount> decoders{};
};

}  // namespace wv
