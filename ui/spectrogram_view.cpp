#include "ui/spectrogram_view.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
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

// Two columns' levels (indexes into kLevelColours) in one number for each
// bin: the left one's times kLevels plus the right one's.
using LevelPairs = std::array<uint8_t, kBins>;

// Each pair of levels' colours as plane bits, the left column's above the
// right one's: bits 8 x p + 1 and 8 x p are plane p's.
constexpr std::array<uint32_t, kLevels* kLevels> kPairPlaneBits = [] {
  std::array<uint32_t, kLevels * kLevels> bits{};
  for (int left = 0; left < kLevels; ++left)
    for (int right = 0; right < kLevels; ++right)
      bits[size_t(left * kLevels + right)] =
          kLevelPlaneBits[size_t(left)] << 1 | kLevelPlaneBits[size_t(right)];
  return bits;
}();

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

  // Window `part` (0 or 1) from kFftSize bytes.
  void Load(int part, const uint8_t* bytes) {
    float* values = part ? second : first;
    for (int i = 0; i < kFftSize; ++i) values[i] = window[size_t(i)] * (float(bytes[i]) - float(kSilence));
  }

  // Transforms both windows and gives their levels, the first one's as the
  // left of each pair.
  void Analyse(LevelPairs& pairs) {
    fftwf_execute(plan);
    power0[0] = 4 * re[0] * re[0], power1[0] = 4 * im[0] * im[0];
    for (int k = 1; k < kBins; ++k) {
      power0[size_t(k)] = Square(re[k] + re[kFftSize - k]) + Square(im[k] - im[kFftSize - k]);
      power1[size_t(k)] = Square(im[k] + im[kFftSize - k]) + Square(re[k] - re[kFftSize - k]);
    }
    for (size_t k = 0; k < kBins; ++k) pairs[k] = uint8_t(LevelOf(power0[k]) * kLevels + LevelOf(power1[k]));
  }

 private:
  static float Square(float x) { return x * x; }
  // Each level a whole kPowerDoublingsPerLevel below the next.
  int32_t LevelOf(float power) const {
    int32_t level = kLevels - 1 + ((std::bit_cast<int32_t>(power) - whiteBits) >> kLevelShift);
    level = level > 0 ? level : 0;
    return level < kLevels - 1 ? level : kLevels - 1;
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
  void Add(int column, const LevelPairs& pairs) {
    uint32_t* at = &bits[size_t(column / kColumnsPerByte * kBins)];
    const int shift = 6 - column % kColumnsPerByte;
    for (size_t k = 0; k < kBins; ++k) at[k] |= kPairPlaneBits[pairs[k]] << shift;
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

// The bytes of each column's window: the kFftSize around the column's
// offset, held inside the sample where the sample is long enough, silence
// where it is not. All are taken from the store before any is analysed, so
// that the reads of the store's scattered stretches overlap.
std::unique_ptr<uint8_t[]> Windows(Ui& ui, int columns) {
  Sample& sample = ui.sample;
  auto bytes = std::make_unique_for_overwrite<uint8_t[]>(size_t(columns * kFftSize));
  const int32_t last = std::max(sample.EditLen - kFftSize, int32_t(0));
  for (int k = 0; k < columns; ++k) {
    const int32_t centre = ui.view.ViewBegin + k * ui.view.Zoom;
    const int32_t start = std::clamp(centre - kFftSize / 2, int32_t(0), last);
    uint8_t* window = &bytes[size_t(k * kFftSize)];
    const int32_t copied = CopyOutOfStore(sample, start, std::min(kFftSize, sample.EditLen - start), window);
    std::fill(window + copied, window + kFftSize, kSilence);
  }
  return bytes;
}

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
  LevelPairs pairs;
  int drawn = 0;
  // An even number, so that the last column has a partner.
  const std::unique_ptr<uint8_t[]> windows = Windows(ui, columns + columns % 2);
  for (; drawn < columns && !ui.machine.keyboard.KeyWaiting(); drawn += 2) {
    for (int part = 0; part < 2; ++part) spectrum.Load(part, &windows[size_t((drawn + part) * kFftSize)]);
    spectrum.Analyse(pairs);
    picture.Add(drawn, pairs);
  }
  picture.Paint(ui.machine.video, std::min(drawn, int(columns)));
  DrawLegend(ui);
  EndBandPicture(ui, columns);
}

}  // namespace wv
