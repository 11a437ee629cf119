// A started headless editor whose sound devices hand every byte a handler
// gives them to `log`, with a sample of recognisable bytes.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/page_runs.h"
#include "tests/editor_fixture.h"

namespace wv::testing {

inline uint8_t PatternByte(int32_t offset) { return uint8_t(offset * 7 + offset / 251 + (offset >> 16) * 3); }

class SoundEditor : public HeadlessEditor {
 public:
  explicit SoundEditor(std::vector<std::string> arguments = {}) : HeadlessEditor(std::move(arguments)) {
    if (Start()) throw std::runtime_error("start-up failed");
    LogDevices([this](uint8_t b) { log.push_back(b); });
  }

  // Edit Len bytes of the pattern, the whole sample in view.
  void LoadPattern(int32_t length) {
    ForEachPageRun(ed.sample, 0, length, [](uint8_t* bytes, int32_t n, int32_t offset) {
      for (int32_t i = 0; i < n; ++i) bytes[i] = PatternByte(offset + i);
    });
    ed.sample.EditLen = ed.view.ViewEnd = length;
    ed.view.ViewBegin = 0;
  }
  std::vector<uint8_t> Pattern(int32_t begin, int32_t end) const {
    std::vector<uint8_t> bytes;
    for (int32_t i = begin; i < end; ++i) bytes.push_back(PatternByte(i));
    return bytes;
  }
  // Queues events whose waits count from the present emulated moment.
  void ScriptFromNow(const std::string& eventsText) {
    Script("wait " + std::to_string(frontEnd.NowMicros() / 1000) + "\n" + eventsText);
  }
  // Emulated time of a script line `wait ms`, in timer ticks at a divisor.
  static uint64_t TicksIn(uint64_t ms, uint32_t divisor) {
    return ms * 1000 * kTimerClockHz / 1000000 / divisor;
  }

  std::vector<uint8_t> log;
};

// A script whose only event comes long after any run in a test has ended,
// so runs end by themselves.
constexpr const char* kNoStop = "wait 3600000\nkey x\n";

}  // namespace wv::testing
