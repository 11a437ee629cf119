// The I/O bus as the IN and OUT instructions see it: each device answers the
// ports it decodes, and the bus hands every access to the device whose ports
// these are. A read of a port nobody decodes finds the bus floating.
#pragma once
#include <cstdint>
#include <vector>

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
  // From now on `device` answers the ports of `range`.
  void Connect(PortRange range, PortDevice& device) { decoders.push_back({range, &device}); }

  void Out(uint16_t port, uint8_t value) {
    if (PortDevice* device = DecoderOf(port)) device->Out(port, value);
  }
  uint8_t In(uint16_t port) {
    PortDevice* device = DecoderOf(port);
    return device ? device->In(port) : kFloatingBus;
  }

 private:
  struct Decoder {
    PortRange range;
    PortDevice* device;
  };
  PortDevice* DecoderOf(uint16_t port) const {
    for (const Decoder& d : decoders)
      if (port >= d.range.first && port <= d.range.last) return d.device;
    return nullptr;
  }

  std::vector<Decoder> decoders;
};

}  // namespace wv
