// The waveform band as a spectrogram of the view: column k shows the spectrum
// of the bytes around View Begin + k x zoom, from 0 Hz on the band's bottom
// line to Speed / 2 on its top one, each level as a colour from black through
// blue, red and yellow to white, with a few frequencies named at the band's
// left edge.
#pragma once
#include <cstdint>

#include "ui/screen.h"

namespace wv {

struct Ui;

// The lines the spectrum fills, between the band's frame lines.
constexpr int16_t kSpectrumTop = kWaveformTop + 1;        // Speed / 2
constexpr int16_t kSpectrumBottom = kWaveformBottom - 1;  // 0 Hz

// The colours of the levels, quietest first. A bin's level is its power
// against the peak a full-scale sine gives: white from 6 dB (two doublings of
// the power) below that peak, each colour before it 12 dB (four doublings)
// quieter, and black from 66 dB below on.
constexpr Colour kLevelColours[] = {kBlack, kBlue, kMagenta, kRed, kLightRed, kYellow, kWhite};
constexpr int kWhiteDoublingsBelowFullScale = 2;
constexpr int kPowerDoublingsPerLevel = 4;

// The legend's text: light grey on dark grey, colours no level has.
constexpr uint16_t kLegendColour = 0x0807;

// The length of each column's Hann-windowed transform, at every zoom: the
// smallest the picture asks for, and the most that the transforms of 640
// columns can afford in one redraw.
constexpr int kFftSize = 256;
// The line a frequency lies on at a speed.
int16_t FrequencyLine(double hz, uint16_t speed);

// The band's picture for the view as the waveform's redraw would lay it out:
// the same columns, View End and giving way to a waiting key.
void RedrawSpectrogram(Ui& ui);

}  // namespace wv
