#include "ui/spectrogram_view.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "document/page_runs.h"
#include "ui/ui.h"
#include "ui/waveform_view.h"

namespace wv {

namespace {

constexpr int kBins = kFftSize / 2 + 1;  // 0 Hz to Speed / 2
constexpr int kSpectrumRows = kSpectrumBottom - kSpectrumTop + 1;
constexpr int kLevels = int(std::size(kLevelColours));
constexpr int kColumnsPerByte = 8;
constexpr int kMostLegendLabels = 6;
constexpr int16_t kLegendColumn = 0;
constexpr int kHertzPerKilohertz = 1000;
// A float's bits read as an integer are its exponent times 2^23 plus its
// mantissa: shifted down by this many, they count levels.
constexpr int kLevelShift = 23 + std::countr_zero(unsigned(kPowerDoublingsPerLevel));
static_assert(std::has_single_bit(unsigned(kPowerDoublingsPerLevel)));

// Each level's colour as plane bits: bit 8 x p is plane p's.
constexpr std::array<uint32_t, kLevels> kLevelPlaneBits = [] {
  std::array<uint32_t, kLevels> bits{};
  for (int level = 0; level < kLevels; ++level)
    for (int p = 0; p < 4; ++p)
      if (kLevelColours[level] & (1 << p)) bits[size_t(level)] |= 1u << (8 * p);
  return bits;
}();

// The bin each spectrum row shows, bottom row first: the one nearest the
// row's frequency.
constexpr std::array<int, kSpectrumRows> kRowBins = [] {
  std::array<int, kSpectrumRows> bins{};
  for (int r = 0; r < kSpectrumRows; ++r)
    bins[size_t(r)] = (2 * r * (kBins - 1) + kSpectrumRows - 1) / (2 * (kSpectrumRows - 1));
  return bins;
}();

using Levels = std::array<uint8_t, kBins>;  // indexes into kLevelColours

// Two windows of bytes through one complex transform, the first as its real
// part and the second as its imaginary part: the transform of real values is
// symmetric, so the two spectra come apart again from its bins k and n - k.
class PairSpectrum {
 public:
  PairSpectrum()
      : first(fftwf_alloc_real(kFftSize)),
        second(fftwf_alloc_real(kFftSize)),
        re(fftwf_alloc_real(kFftSize)),
        im(fftwf_alloc_real(kFftSize)) {
    const fftwf_iodim dimension{kFftSize, 1, 1};
    plan = fftwf_plan_guru_split_dft(1, &dimension, 0, nullptr, first, second, re, im, FFTW_ESTIMATE);
    for (int i = 0; i < kFftSize; ++i)
      window[size_t(i)] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kFftSize));
    // Through the window (its sum kFftSize / 2) a full-scale sine gives its
    // peak bin 128 x kFftSize / 4, and the parted bins come out twice that:
    // a power of two, so the levels' steps fall on whole doublings.
    const float fullScale = 128.0f * kFftSize / 2;
    whiteBits = std::bit_cast<int32_t>(std::ldexp(fullScale * fullScale, -kWhiteDoublingsBelowFullScale));
  }
  ~PairSpectrum() {
    fftwf_destroy_plan(plan);
    for (float* values : {first, second, re, im}) fftwf_free(values);
  }
  PairSpectrum(const PairSpectrum&) = delete;
  PairSpectrum& operator=(const PairSpectrum&) = delete;

  // Window `part` (0 or 1) from the kFftSize bytes around `centre`, the
  // window held inside the sample where the sample is long enough, silence
  // where it is not.
  void Load(int part, Sample& sample, int32_t centre) {
    float* values = part ? second : first;
    const int32_t start =
        std::clamp(centre - kFftSize / 2, int32_t(0), std::max(sample.EditLen - kFftSize, int32_t(0)));
    const int32_t end = std::min(start + kFftSize, sample.EditLen);
    std::fill(values, values + kFftSize, 0.0f);
    ForEachPageRun(sample, start, end, [&](const uint8_t* bytes, int32_t n, int32_t offset) {
      float* to = values + (offset - start);
      const float* w = window.data() + (offset - start);
      for (int32_t i = 0; i < n; ++i) to[i] = w[i] * (float(bytes[i]) - float(kSilence));
    });
  }

  // Transforms both windows: the first one's levels into `levels0`, the
  // second one's into `levels1`.
  void Analyse(Levels& levels0, Levels& levels1) {
    fftwf_execute(plan);
    power0[0] = 4 * re[0] * re[0], power1[0] = 4 * im[0] * im[0];
    for (int k = 1; k < kBins; ++k) {
      power0[size_t(k)] = Square(re[k] + re[kFftSize - k]) + Square(im[k] - im[kFftSize - k]);
      power1[size_t(k)] = Square(im[k] + im[kFftSize - k]) + Square(re[k] - re[kFftSize - k]);
    }
    for (size_t k = 0; k < kBins; ++k) levels0[k] = LevelOf(power0[k]), levels1[k] = LevelOf(power1[k]);
  }

 private:
  static float Square(float x) { return x * x; }
  // Each level a whole kPowerDoublingsPerLevel below the next.
  uint8_t LevelOf(float power) const {
    int32_t level = kLevels - 1 + ((std::bit_cast<int32_t>(power) - whiteBits) >> kLevelShift);
    level = level > 0 ? level : 0;
    return uint8_t(level < kLevels - 1 ? level : kLevels - 1);
  }

  std::array<float, kFftSize> window{};
  float *first, *second, *re, *im;
  fftwf_plan plan;
  std::array<float, kBins> power0{}, power1{};
  int32_t whiteBits = 0;  // those of the quietest power shown white
};

// Planned on the first spectrogram and kept: FFTW's planner is the
// process's own.
PairSpectrum& Spectrum() {
  static PairSpectrum spectrum;
  return spectrum;
}

// The picture on its way to the planes: for each eight columns side by side
// and each bin, the colours of their levels as plane bits (kLevelPlaneBits),
// column i of the eight at bit 7 - i of each plane's byte.
class BinPicture {
 public:
  // The levels of an even column and of the one after it.
  void Add(int column, const Levels& levels0, const Levels& levels1) {
    uint32_t* at = &bits[size_t(column / kColumnsPerByte * kBins)];
    const int left = 7 - column % kColumnsPerByte, right = left - 1;
    for (size_t k = 0; k < kBins; ++k)
      at[k] |= kLevelPlaneBits[levels0[k]] << left | kLevelPlaneBits[levels1[k]] << right;
  }
  // The first `columns` columns onto the spectrum's lines, a line at a time.
  void Paint(VideoAdapter& video, int columns) const {
    const int whole = columns / kColumnsPerByte, part = columns % kColumnsPerByte;
    const uint8_t mask = uint8_t(0xFF << (kColumnsPerByte - part));
    for (int r = 0; r < kSpectrumRows; ++r) {
      const uint32_t* from = &bits[size_t(kRowBins[size_t(r)])];
      const size_t line = size_t((kSpectrumBottom - r) * kBytesPerLine);
      for (int p = 0; p < 4; ++p) {
        uint8_t* to = &video.planes[size_t(p)][line];
        for (int g = 0; g < whole; ++g) to[g] = uint8_t(from[g * kBins] >> (8 * p));
        if (part) to[whole] = uint8_t((to[whole] & ~mask) | (uint8_t(from[whole * kBins] >> (8 * p)) & mask));
      }
    }
  }

 private:
  std::vector<uint32_t> bits = std::vector<uint32_t>(size_t(kBytesPerLine * kBins));
};

// The smallest step of 1, 2 or 5 times a power of ten that names at most
// kMostLegendLabels frequencies up to `nyquist`.
int LegendStep(double nyquist) {
  for (int decade = 1;; decade *= 10)
    for (int m : {1, 2, 5})
      if (nyquist / (m * decade) <= kMostLegendLabels) return m * decade;
}

void DrawLegend(Ui& ui) {
  const uint16_t speed = ui.sample.Speed;
  const double nyquist = speed / 2.0;
  const int step = LegendStep(nyquist);
  for (int hz = step; hz <= nyquist; hz += step) {
    const std::string label = hz % kHertzPerKilohertz ? std::to_string(hz) + " Hz"
                                                      : std::to_string(hz / kHertzPerKilohertz) + " kHz";
    const int top = std::clamp(FrequencyLine(hz, speed) - kCellHeight / 2, int(kSpectrumTop),
                               kSpectrumBottom + 1 - kCellHeight);
    PutStringAtLine(ui, kLegendColumn, int16_t(top), label.c_str(), kLegendColour);
  }
}

}  // namespace

int16_t FrequencyLine(double hz, uint16_t speed) {
  return int16_t(kSpectrumBottom - std::lround(hz / (speed / 2.0) * (kSpectrumRows - 1)));
}

void RedrawSpectrogram(Ui& ui) {
  MouseHidden hidden(ui);
  const int16_t columns = BeginBandPicture(ui);
  PairSpectrum& spectrum = Spectrum();
  BinPicture picture;
  Levels levels0, levels1;
  int drawn = 0;
  for (; drawn < columns && !ui.machine.keyboard.KeyWaiting(); drawn += 2) {
    for (int part = 0; part < 2; ++part) {
      spectrum.Load(part, ui.sample, ui.view.ViewBegin + (drawn + part) * ui.view.Zoom);
    }
    spectrum.Analyse(levels0, levels1);
    picture.Add(drawn, levels0, levels1);
  }
  picture.Paint(ui.machine.video, std::min(drawn, int(columns)));
  DrawLegend(ui);
  EndBandPicture(ui, columns);
}

}  // namespace wv
