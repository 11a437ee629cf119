#include "effects/fraction_runs.h"

#include <algorithm>
#include <climits>

namespace wv {

namespace {

int64_t FloorDiv(int64_t n, int64_t d) {
  const int64_t q = n / d;
  return q - ((n % d != 0) && ((n < 0) != (d < 0)));
}

int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

// k of the step to the next term: denominators are small, so 32 bits do.
int64_t StepFactor(int64_t order, int64_t q, int64_t by) { return int32_t(order + q) / int32_t(by); }

}  // namespace

FractionRuns::FractionRuns(LinearFraction f, int32_t order) : f(f), order(order) {
  // The neighbours around f(0): the largest term not above it and the
  // smallest above it. Only a strictly nearer one replaces the one kept, so
  // both stay in lowest terms.
  const int64_t whole = FloorDiv(f.a, f.c);
  Fraction lo{whole, 1}, hi{whole + 1, 1};
  for (int64_t q = 2; q <= order; ++q) {
    const int64_t p = FloorDiv(q * f.a, f.c);
    if (p * lo.q > lo.p * q) lo = {p, q};
    if ((p + 1) * hi.q < hi.p * q) hi = {p + 1, q};
  }
  run = {0, 0, lo, hi};
  run.end = int32_t(std::min<int64_t>(EndFrom(0), INT32_MAX));
}

// The first index from begin on where f leaves [lo, hi).
int64_t FractionRuns::EndFrom(int32_t begin) const {
  const Fraction &lo = run.lo, &hi = run.hi;
  if (f.b > 0) return std::max<int64_t>(begin, CeilDiv(hi.p * f.c - hi.q * f.a, hi.q * f.b));
  if (f.b < 0) return std::max<int64_t>(begin, FloorDiv(lo.q * f.a - lo.p * f.c, lo.q * -f.b) + 1);
  return INT32_MAX;
}

// Neighbours a/b < c/d of order N are followed by (k·c − a)/(k·d − b) with
// k = (N + b) div d, and preceded by (k·a − c)/(k·b − d) with k = (N + d) div b.
void FractionRuns::StepUp() {
  const Fraction lo = run.lo, hi = run.hi;
  const int64_t k = StepFactor(order, lo.q, hi.q);
  run.lo = hi;
  run.hi = {k * hi.p - lo.p, k * hi.q - lo.q};
}

void FractionRuns::StepDown() {
  const Fraction lo = run.lo, hi = run.hi;
  const int64_t k = StepFactor(order, hi.q, lo.q);
  run.hi = lo;
  run.lo = {k * lo.p - hi.p, k * lo.q - hi.q};
}

const FractionRun& FractionRuns::At(int32_t index) {
  while (index >= run.end) {
    // A fraction that changes fast passes several terms between two indices.
    const int32_t begin = run.end;
    int64_t end = begin;
    while (end == begin) {
      if (f.b > 0)
        StepUp();
      else
        StepDown();
      end = EndFrom(begin);
    }
    run.begin = begin;
    run.end = int32_t(std::min<int64_t>(end, INT32_MAX));
  }
  return run;
}

}  // namespace wv
