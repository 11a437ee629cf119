// Preloaded into the runs of tools/differential_run.sh: the wall clock stands
// at WV_FIXED_TIME (seconds since 1970) in every run, so what is named or
// stamped with the time comes out the same on both builds. The other clocks
// run as ever.
#include <dlfcn.h>
#include <time.h>

#include <cstdlib>

namespace {

constexpr const char* kFixedTimeVariable = "WV_FIXED_TIME";
constexpr int kDecimal = 10;

time_t FixedTime() {
  static const time_t fixed = [] {
    const char* text = std::getenv(kFixedTimeVariable);
    return text ? time_t(std::strtoll(text, nullptr, kDecimal)) : time_t(0);
  }();
  return fixed;
}

}  // namespace

extern "C" time_t time(time_t* out) noexcept {
  if (out) *out = FixedTime();
  return FixedTime();
}

extern "C" int clock_gettime(clockid_t clock, timespec* now) noexcept {
  if (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE) {
    *now = timespec{FixedTime(), 0};
    return 0;
  }
  using Real = int (*)(clockid_t, timespec*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "clock_gettime"));
  return real(clock, now);
}
