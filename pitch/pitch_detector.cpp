#include "pitch/pitch_detector.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

namespace wv {

namespace {

// YIN's absolute threshold on the normalised difference: the first dip
// below it is the period.
constexpr double kThreshold = 0.1;
// A best estimate this aperiodic, or a stretch this unlike itself shifted by
// any whole number of periods, has no pitch.
constexpr double kVoicingLimit = 0.25;
// Fewer samples than this cannot tell a tone from noise.
constexpr size_t kShortestStretch = 64;
// Half the rate is the highest fundamental there is.
constexpr int32_t kShortestPeriod = 2;
// The frames YIN looks at, spread across the stretch.
constexpr int32_t kFrames = 8;
// A period is taken as twice as long when the normalised difference there is
// below this share of its own: a fundamental far weaker than its second
// harmonic. Its own must be more than reading between samples leaves (the
// floor), and more than rounding to bytes leaves, which repeats with the
// samples rather than the tone (a mean square of 1/12 in each byte, 1/6 in a
// difference).
constexpr double kOctaveRatio = 0.05;
constexpr double kOctaveFloor = 0.02;
constexpr double kRoundingResidual = 4.0 / 6;
// The sub-multiples of YIN's period tried at fractional lags.
constexpr int kLargestDivisor = 12;
// The windowed sinc that reads between samples: taps on each side.
constexpr int kInterpolationTaps = 8;
// A dip more lags than this away from where it was predicted is not
// followed: the pitch is not steady enough to measure further.
constexpr int kWalkLimit = 6;
// A short period is measured on the stretch read at this many points per
// sample (up to kLargestFactor), so that a dip spans enough lags to follow.
constexpr double kFollowedPeriod = 16;
constexpr int kLargestFactor = 8;
// The most samples (after that) the period is measured across: the middle
// of a longer stretch.
constexpr int32_t kMeasuredSpan = 1 << 22;
// Deviations, read between samples too, stay below this; the squares of
// their differences are summed exactly in 32 bits this many at a time.
constexpr int32_t kLargestDeviation = 256;
constexpr int32_t kExactRun = INT32_MAX / (4 * kLargestDeviation * kLargestDeviation);

constexpr int kSilence = 128;

using Deviations = std::vector<int16_t>;
using Stretch = std::span<const int16_t>;

// Sum of (a[i] - b[i])^2; the inner loop stays plain so it vectorises.
int64_t SquaredDifference(const int16_t* a, const int16_t* b, int32_t count) {
  int64_t total = 0;
  for (int32_t start = 0; start < count; start += kExactRun) {
    const int32_t stop = std::min(count, start + kExactRun);
    int32_t sum = 0;
    for (int32_t i = start; i < stop; ++i) {
      // In 16 bits, so that it becomes a multiply-add of pairs.
      const int16_t d = int16_t(a[i] - b[i]);
      sum += int32_t(d) * d;
    }
    total += sum;
  }
  return total;
}

int64_t Energy(const int16_t* a, int32_t count) {
  int64_t total = 0;
  for (int32_t i = 0; i < count; ++i) total += int32_t(a[i]) * a[i];
  return total;
}

// Where the parabola through three neighbouring values has its vertex,
// relative to the middle one.
double ParabolaOffset(double before, double here, double after) {
  const double curvature = before - 2 * here + after;
  if (curvature <= 0) return 0;
  return std::clamp((before - after) / (2 * curvature), -0.5, 0.5);
}

// The windowed sinc's weights for reading at fraction (0 <= fraction < 1)
// past a sample: weight t belongs to the sample t - kInterpolationTaps + 1
// places on.
std::vector<double> InterpolationWeights(double fraction) {
  std::vector<double> weights;
  double sum = 0;
  for (int t = -kInterpolationTaps + 1; t <= kInterpolationTaps; ++t) {
    const double u = t - fraction;
    const auto sinc = [](double v) {
      return v == 0 ? 1.0 : std::sin(std::numbers::pi * v) / (std::numbers::pi * v);
    };
    weights.push_back(sinc(u) * sinc(u / kInterpolationTaps));
    sum += weights.back();
  }
  for (double& w : weights) w /= sum;
  return weights;
}

struct Estimate {
  double period;
  double aperiodicity;  // the normalised difference there: 0 for a strictly periodic sound
  double difference;    // the difference function there
};

// One YIN frame: samples [start, start + window) against the same shifted
// by each lag up to longest, the lags worked out only as far as they are
// looked at (a tone's first dip and twice it, far below the longest).
class Frame {
 public:
  Frame(const Deviations& x, int32_t start, int32_t window, int32_t longest)
      : x(x),
        start(start),
        window(window),
        longest(longest),
        difference(1, 0.0),
        normalised(1, 1.0),
        cumulative(1, 0.0) {}

  // The first dip below the threshold (or the deepest one), interpolated;
  // then the smallest of its sub-multiples that is as periodic, or twice
  // it when that is far more periodic (a fundamental much weaker than its
  // second harmonic). Nothing when the deepest dip lies at the end of the
  // lags, where it may go on falling.
  std::optional<Estimate> Best() {
    int32_t lag = kShortestPeriod;
    while (lag <= longest && NormalisedAtLag(lag) >= kThreshold) ++lag;
    if (lag <= longest) {
      while (lag < longest && NormalisedAtLag(lag + 1) < NormalisedAtLag(lag)) ++lag;
    } else {
      lag = int32_t(std::min_element(normalised.begin() + kShortestPeriod, normalised.end()) -
                    normalised.begin());
    }
    if (lag >= longest) return std::nullopt;
    const double period = lag + ParabolaOffset(difference[size_t(lag) - 1], difference[size_t(lag)],
                                               difference[size_t(lag) + 1]);
    const std::optional<Estimate> shorter = ShortestSubMultiple(period);
    const Estimate found = shorter ? *shorter : At(period);
    const int32_t doubledLags = int32_t(2 * found.period) + 1;
    if (found.aperiodicity >= kOctaveFloor && found.difference >= kRoundingResidual * window &&
        doubledLags < longest) {
      Extend(doubledLags);
      const Estimate doubled = At(2 * found.period);
      if (doubled.aperiodicity < kOctaveRatio * found.aperiodicity) return doubled;
    }
    return found;
  }

 private:
  // The lags up to last worked out.
  void Extend(int32_t last) {
    const int16_t* frame = x.data() + start;
    for (int32_t lag = int32_t(difference.size()); lag <= last; ++lag) {
      difference.push_back(double(SquaredDifference(frame, frame + lag, window)));
      cumulative.push_back(cumulative.back() + difference.back());
      normalised.push_back(cumulative.back() > 0 ? difference.back() * lag / cumulative.back() : 1.0);
    }
  }

  double NormalisedAtLag(int32_t lag) {
    Extend(lag);
    return normalised[size_t(lag)];
  }

  std::optional<Estimate> ShortestSubMultiple(double period) {
    for (int divisor = kLargestDivisor; divisor >= 2; --divisor) {
      const double shorter = period / divisor;
      if (shorter < kShortestPeriod) continue;
      const Estimate estimate = At(shorter);
      if (estimate.aperiodicity < kThreshold) return estimate;
    }
    return std::nullopt;
  }

  // The difference function and its normalised form at a fractional lag,
  // the cumulative mean taken between lags.
  Estimate At(double lag) {
    const int32_t whole = int32_t(lag);
    const double fraction = lag - whole;
    const double meanBelow = cumulative[size_t(whole)] / whole;
    const double meanAbove = cumulative[size_t(whole) + 1] / (whole + 1);
    const double mean = meanBelow + fraction * (meanAbove - meanBelow);
    const double difference = DifferenceAt(lag);
    return {lag, mean > 0 ? difference / mean : 1, difference};
  }

  // The difference function at a fractional lag: the shifted frame read
  // between its samples, tap by tap so that the loops vectorise.
  double DifferenceAt(double lag) {
    const int32_t whole = int32_t(lag);
    const double fraction = lag - whole;
    const std::vector<double> weights = InterpolationWeights(fraction);
    const int32_t size = int32_t(x.size());
    const int32_t first = std::max(start, kInterpolationTaps - 1 - whole);
    const int32_t last = std::min(start + window, size - whole - kInterpolationTaps);
    // Too few samples to read between: as unlike as the mean lag.
    if (last <= first) return cumulative.back() / double(cumulative.size() - 1);
    const size_t count = size_t(last - first);
    shifted.assign(count, 0.0f);
    for (size_t t = 0; t < weights.size(); ++t) {
      const float weight = float(weights[t]);
      const int16_t* taps = x.data() + first + whole - kInterpolationTaps + 1 + t;
      for (size_t i = 0; i < count; ++i) shifted[i] += weight * float(taps[i]);
    }
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
      const float d = float(x[size_t(first) + i]) - shifted[i];
      sum += double(d * d);
    }
    return sum * window / double(count);
  }

  const Deviations& x;
  const int32_t start, window, longest;
  std::vector<double> difference, normalised, cumulative;
  std::vector<float> shifted;  // DifferenceAt's frame read between samples
};

// The YIN estimate of the frame that is most periodic.
std::optional<Estimate> BestLocalEstimate(const Deviations& x, double rate) {
  const int32_t size = int32_t(x.size());
  const int32_t longest = int32_t(std::min(std::floor(rate / kLowestPitch), double(size / 2)));
  if (longest <= kShortestPeriod) return std::nullopt;
  // Each frame holds its window and the longest lag after it.
  const int32_t window = longest;
  const int32_t room = size - 2 * longest;
  const int32_t frames = std::min(kFrames, room / window + 1);
  std::optional<Estimate> best;
  for (int32_t k = 0; k < frames; ++k) {
    const int32_t start = int32_t(int64_t(room) * (2 * k + 1) / (2 * frames));
    const std::optional<Estimate> estimate = Frame(x, start, window, longest).Best();
    if (estimate && (!best || estimate->aperiodicity < best->aperiodicity)) best = estimate;
  }
  if (!best || best->aperiodicity >= kVoicingLimit) return std::nullopt;
  return best;
}

// The stretch read at factor points per sample through the windowed sinc,
// from where its taps are all inside it.
Deviations Upsampled(Stretch x, int factor) {
  Deviations fine;
  const int32_t size = int32_t(x.size());
  if (size < 2 * kInterpolationTaps) return fine;
  fine.reserve(size_t(size - 2 * kInterpolationTaps + 1) * size_t(factor));
  std::vector<std::vector<double>> phases;
  for (int p = 0; p < factor; ++p) phases.push_back(InterpolationWeights(double(p) / factor));
  for (int32_t i = kInterpolationTaps - 1; i + kInterpolationTaps < size; ++i)
    for (const std::vector<double>& weights : phases) {
      double value = 0;
      for (size_t t = 0; t < weights.size(); ++t)
        value += weights[t] * x[size_t(i - kInterpolationTaps + 1) + t];
      fine.push_back(
          int16_t(std::clamp(std::lround(value), long(-kLargestDeviation), long(kLargestDeviation - 1))));
    }
  return fine;
}

// The whole stretch against itself shifted by a lag: the squared difference
// over the overlap, relative to the energy of both parts of it.
class ShiftedStretch {
 public:
  explicit ShiftedStretch(Stretch x) : x(x), energy(Energy(x.data(), Size())) {}

  int32_t Size() const { return int32_t(x.size()); }

  double Difference(int32_t lag) const {
    const int32_t overlap = Size() - lag;
    const int64_t head = Energy(x.data(), lag), tail = Energy(x.data() + overlap, lag);
    const double both = double(2 * energy - head - tail);
    return both > 0 ? double(SquaredDifference(x.data(), x.data() + lag, overlap)) / both : 1;
  }

 private:
  const Stretch x;
  const int64_t energy;
};

struct Dip {
  double lag;
  double depth;
};

// The dip of the shifted stretch nearest to predicted, followed downhill
// and interpolated.
std::optional<Dip> DipNear(const ShiftedStretch& stretch, double predicted) {
  int32_t lag = int32_t(std::lround(predicted));
  const auto inside = [&](int32_t l) { return l >= kShortestPeriod && l + 1 < stretch.Size(); };
  if (!inside(lag)) return std::nullopt;
  double before = stretch.Difference(lag - 1), here = stretch.Difference(lag),
         after = stretch.Difference(lag + 1);
  for (int steps = 0;; ++steps) {
    const bool left = before < here, right = !left && after < here;
    if (!left && !right) break;
    if (steps == kWalkLimit || !inside(left ? lag - 1 : lag + 1)) return std::nullopt;
    if (left) {
      after = here, here = before, --lag;
      before = stretch.Difference(lag - 1);
    } else {
      before = here, here = after, ++lag;
      after = stretch.Difference(lag + 1);
    }
  }
  return Dip{lag + ParabolaOffset(before, here, after), here};
}

// The period (in lags of the stretch) measured across it, m periods at a
// time, from an estimate; nothing when no shift by whole periods makes the
// stretch like itself (the deepest dip of them all counts).
std::optional<double> PeriodAcross(Stretch x, double period) {
  const ShiftedStretch stretch(x);
  const int32_t furthest = stretch.Size() / 2;
  double deepest = 1;
  for (int64_t periods = 1;;) {
    const std::optional<Dip> dip = DipNear(stretch, double(periods) * period);
    if (!dip) {
      if (periods == 1) return std::nullopt;
      break;
    }
    deepest = std::min(deepest, dip->depth);
    period = dip->lag / double(periods);
    const int64_t most = int64_t(furthest / period);
    if (periods >= most) break;
    periods = std::min(2 * periods, most);
  }
  if (deepest >= kVoicingLimit) return std::nullopt;
  return period;
}

// The middle count samples of x (all of them when it has no more).
Stretch Middle(Stretch x, int32_t count) {
  if (x.size() <= size_t(count)) return x;
  return x.subspan((x.size() - size_t(count)) / 2, size_t(count));
}

// YIN's period measured across the stretch, on the stretch read between its
// samples when the period is short.
std::optional<double> MeasuredPeriod(const Deviations& x, double period) {
  const int factor = std::clamp(int(std::ceil(kFollowedPeriod / period)), 1, kLargestFactor);
  if (factor == 1) return PeriodAcross(Middle(x, kMeasuredSpan), period);
  const Deviations fine = Upsampled(Middle(x, kMeasuredSpan / factor), factor);
  const std::optional<double> finePeriod = PeriodAcross(fine, period * factor);
  if (!finePeriod) return std::nullopt;
  return *finePeriod / factor;
}

}  // namespace

std::optional<double> FundamentalFrequency(std::span<const uint8_t> sound, double rate) {
  if (sound.size() < kShortestStretch) return std::nullopt;
  Deviations x(sound.size());
  std::transform(sound.begin(), sound.end(), x.begin(), [](uint8_t b) { return int16_t(b - kSilence); });
  const std::optional<Estimate> estimate = BestLocalEstimate(x, rate);
  if (!estimate) return std::nullopt;
  const std::optional<double> period = MeasuredPeriod(x, estimate->period);
  if (!period || 2 * *period > double(x.size())) return std::nullopt;
  return rate / *period;
}

}  // namespace wv
