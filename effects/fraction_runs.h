// A fraction that changes linearly along a range, f(i) = (a + b·i) / c, cut
// into runs where it meets a term of the Farey sequence of an order N (every
// p/q with q ≤ N). Inside a run f stays in [lo, hi) between two neighbouring
// terms, and every floor(m·f) with m ≤ N jumps only at such a term: one
// factor, chosen once for the run, then gives every byte of it exactly what
// the fraction of its own index would, with no division per byte.
#pragma once
#include <algorithm>
#include <cstdint>

namespace wv {

// p/q in lowest terms, q > 0.
struct Fraction {
  int64_t p, q;
};

// f(i) = (a + b·i) / c with c > 0, and a + b·i ≥ 0 over the indices walked.
struct LinearFraction {
  int64_t a, b, c;
};

struct FractionRun {
  int32_t begin, end;  // the indices [begin, end)
  Fraction lo, hi;     // lo ≤ f(i) < hi over the run; no term lies between them
};

class FractionRuns {
 public:
  FractionRuns(LinearFraction f, int32_t order);
  // The run that holds index; no index asked for is below one asked before.
  const FractionRun& At(int32_t index);
  // The run that holds index joined with the runs that follow on from it,
  // up to stop, while the term between two is one at which nothing the
  // caller works out changes: matters(term) false.
  template <class Matters>
  FractionRun Stretch(int32_t index, int32_t stop, Matters matters) {
    FractionRun stretch = At(index);
    while (stretch.end < stop) {
      const FractionRun& next = At(stretch.end);
      const bool followsOn = next.lo.p == stretch.hi.p && next.lo.q == stretch.hi.q;
      if (!followsOn || matters(next.lo)) break;
      stretch.end = next.end, stretch.hi = next.hi;
    }
    stretch.end = std::min(stretch.end, stop);
    return stretch;
  }

 private:
  int64_t EndFrom(int32_t begin) const;
  void StepUp();
  void StepDown();

  LinearFraction f;
  int64_t order;
  FractionRun run;
};

}  // namespace wv
