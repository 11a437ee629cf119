// Putting sample bytes into the store and reading them back, for tests.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "document/page_runs.h"
#include "shell/editor.h"

namespace wv::testing {

inline void PutBytes(Editor& ed, int32_t offset, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) FastWriteByte(ed.sample, offset + int32_t(i), bytes[i]);
}

inline std::vector<uint8_t> GetBytes(Editor& ed, int32_t offset, int32_t count) {
  std::vector<uint8_t> out;
  for (int32_t i = 0; i < count; ++i) out.push_back(FastReadByte(ed.sample, offset + i));
  return out;
}

inline std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out(count);
  for (uint8_t& b : out) b = uint8_t(random());
  return out;
}

// Makes bytes the whole sample, from offset 0, viewed whole, with the room
// counter as a load would leave it.
inline void LoadBytes(Editor& ed, const std::vector<uint8_t>& bytes) {
  PutBytes(ed, 0, bytes);
  ed.sample.EditLen = int32_t(bytes.size());
  ed.sample.EditFree = ed.sample.StoreCapacity - ed.sample.EditLen;
  ed.view.ViewBegin = 0;
  ed.view.ViewEnd = ed.sample.EditLen;
}

}  // namespace wv::testing
