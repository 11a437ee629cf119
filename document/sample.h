// The sample being edited: its store and the values whose rules go together
// (its length, the room left, the marked area, its rate, its name and how its
// loop plays).
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

#include "document/loop_type.h"
#include "document/sample_store.h"

namespace wv {

// The names a sample of no file has: none given yet, and a start-up file
// that could not be read.
constexpr const char* kNoName = "noname";
constexpr const char* kNotFound = "notfound";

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
  LoopType loopType = LoopType::Forward;
  // Where the file of that name lies, a whole path: the file dialogs move
  // the current directory that FileName was taken from.
  std::string FilePath;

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

// The operations that keep Edit Len and Edit Free together. Edit Free is the
// room counter: what a load or paste may still add.

// The sample is `length` bytes and the rest of the store is room.
void SetLength(Sample& sample, int32_t length);
// `count` bytes more (fewer, when negative) at the end, taken from the room.
void Grow(Sample& sample, int32_t count);
// Bytes up to `length` join the sample (a shorter length changes nothing);
// they come out of the room, which is not driven below 0.
void Lengthen(Sample& sample, int32_t length);
// count bytes put in at `at`, what follows moving along.
void InsertBytes(Sample& sample, int32_t at, const uint8_t* bytes, int32_t count);
// No sample, no marks (the loop forward), and a store of silence.
void Empty(Sample& sample);

}  // namespace wv
