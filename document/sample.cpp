/*
 * Keeps a sample's length, remaining room and marks in step with each other when bytes are added
 * or the sample is emptied.
 */
#include "document/sample.h"

#include "document/page_runs.h"

namespace wv {

void KeepMarksInSample(Sample& sample) {
  if (!AreaMarked(sample)) return;
  sample.AreaBegin = ClampIntoSample(sample, sample.AreaBegin);
  sample.AreaEnd = std::max(ClampIntoSample(sample, sample.AreaEnd), sample.AreaBegin);
}

void SetLength(Sample& sample, int32_t length) {
  sample.EditLen = length;
  sample.EditFree = sample.StoreCapacity - length;
}

void Grow(Sample& sample, int32_t count) {
  sample.EditLen += count;
  sample.EditFree -= count;
}

void Lengthen(Sample& sample, int32_t length) {
  if (length <= sample.EditLen) return;
  const int32_t added = length - sample.EditLen;
  // Room of 10 with 30 bytes added becomes 0; room already below 0 stays as it is.
  sample.EditFree = std::min(sample.EditFree, std::max(sample.EditFree - added, int32_t(0)));
  sample.EditLen = length;
}

void InsertBytes(Sample& sample, int32_t at, const uint8_t* bytes, int32_t count) {
  // What follows moves first, or the new bytes would overwrite it; Grow comes last because the
  // move counts from the old length.
  MoveBlock(sample, at + count, at, sample.EditLen - at);
  CopyIntoStore(sample, at, count, bytes);
  Grow(sample, count);
}

void Empty(Sample& sample) {
  SetLength(sample, 0);
  sample.AreaBegin = sample.AreaEnd = -1;
  sample.loopType = LoopType::Forward;
  FillSilence(sample);
}

}  // namespace wv
