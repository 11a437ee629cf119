// What part of the sample the waveform shows, and where the pointer is.
#pragma once
#include <cstdint>

#include "document/undo_history.h"

namespace wv {

struct View final : ViewSlot {
  int32_t ViewBegin = 0;
  int32_t ViewEnd = 0;
  int32_t Zoom = 0;
  int32_t Pos = 0;
  bool EnvelopeView = true;      // false: the line display
  bool SpectrogramView = false;  // the band shows the spectrogram instead

  // The values an undo step puts back: the display modes stay as they are.
  ViewRecord Record() const override { return {ViewBegin, ViewEnd, Zoom, Pos}; }
  void Restore(const ViewRecord& record) override {
    ViewBegin = record[0], ViewEnd = record[1], Zoom = record[2], Pos = record[3];
  }
};

}  // namespace wv
