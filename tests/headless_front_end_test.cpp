#include "frontends/headless/headless_front_end.h"

#include <gtest/gtest.h>

#include "tests/editor_fixture.h"

namespace wv {
namespace {

// Centuries of waiting: the emulated clock, in timer periods, stays exact
// long after microseconds times the clock rate no longer fit 64 bits.
TEST(HeadlessClock, StaysExactOverCenturies) {
  constexpr long long kYearMillis = 365LL * 24 * 60 * 60 * 1000;
  std::string script;
  for (int year = 0; year < 600; ++year) script += "wait " + std::to_string(kYearMillis) + "\n";
  testing::HeadlessEditor wv;
  wv.Script(script + "key x\n");
  wv.frontEnd.WaitForInput();
  const uint64_t micros = wv.frontEnd.NowMicros();
  ASSERT_EQ(micros, uint64_t(600 * kYearMillis) * 1000);
  const auto exact = uint64_t((unsigned __int128)micros * kTimerClockHz / 1000000);
  EXPECT_EQ(wv.frontEnd.TimerPeriods(), exact);
  EXPECT_EQ(wv.machine.timer.Now(), exact);
  EXPECT_EQ(wv.machine.keyboard.Empty(), false);
}

}  // namespace
}  // namespace wv
