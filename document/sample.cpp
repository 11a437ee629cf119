#include "document/sample.h"

namespace wv {

void KeepMarksInSample(Sample& sample) {
  if (!AreaMarked(sample)) return;
  sample.AreaBegin = ClampIntoSample(sample, sample.AreaBegin);
  sample.AreaEnd = std::max(ClampIntoSample(sample, sample.AreaEnd), sample.AreaBegin);
}

}  // namespace wv
