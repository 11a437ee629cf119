// The sample being edited: its store and the values whose rules go together
// (its length, the room left, the marked area, its rate and its name).
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

#include "document/sample_store.h"

namespace wv {

class ConventionalMemory;
class ExpandedMemory;

struct Sample {
  Sample(ConventionalMemory& conventionalMemory, ExpandedMemory& expandedMemory)
      : conventionalMemory(conventionalMemory), expandedMemory(expandedMemory) {}
  Sample(const Sample&) = delete;
  Sample& operator=(const Sample&) = delete;

  // Named by their panel labels.
  int32_t EditLen = 0;
  int32_t EditFree = 0;
  int32_t StoreCapacity = 0;
  int32_t AreaBegin = 0;
  int32_t AreaEnd = 0;
  uint16_t Speed = 0;
  std::string FileName;

  SampleStore store;
  // Where the store's pages come from.
  ConventionalMemory& conventionalMemory;
  ExpandedMemory& expandedMemory;
};

inline bool AreaMarked(const Sample& sample) { return sample.AreaBegin != -1; }

// An offset kept inside the sample: 0 up to Edit Len, its end included.
inline int32_t ClampIntoSample(const Sample& sample, int32_t offset) {
  return std::clamp(offset, int32_t(0), std::max(sample.EditLen, int32_t(0)));
}

// Brings marks that lie past the end of a shortened sample back inside it,
// so that a later cut never computes a length below 0.
void KeepMarksInSample(Sample& sample);

}  // namespace wv
