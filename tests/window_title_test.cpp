#include "frontends/sdl/window_title.h"

#include <gtest/gtest.h>

namespace wv {
namespace {

TEST(WindowTitle, NamesTheFileAndShowsBytesThatAreNoUtf8AsQuestionMarks) {
  const struct {
    std::string name, title;
  } cases[] = {
      {"", "Wavecarver"},
      {"drum.wav", "Wavecarver \u2014 drum.wav"},
      {"caf\u00e9 \u266b.raw", "Wavecarver \u2014 caf\u00e9 \u266b.raw"},  // UTF-8 as it is
      {"a\xff"
       "b.raw",
       "Wavecarver \u2014 a?b.raw"},  // no lead byte
      {"a\xc3"
       "b.raw",
       "Wavecarver \u2014 a?b.raw"},               // a lead without its follower
      {"end\xe2\x82", "Wavecarver \u2014 end??"},  // cut short at the end
      {"\x80", "Wavecarver \u2014 ?"},             // a follower alone
      {"\xc0\xaf", "Wavecarver \u2014 ??"},        // '/' in a longer form than its own
      {"\xed\xa0\x80", "Wavecarver \u2014 ???"},   // a surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(WindowTitle({c.name, false}), c.title) << c.name;
}

TEST(WindowTitle, MarksWorkThatDiffersFromTheFile) {
  EXPECT_EQ(WindowTitle({"drum.wav", true}), "Wavecarver \u2014 *drum.wav");
  EXPECT_EQ(WindowTitle({"drum.wav", false}), "Wavecarver \u2014 drum.wav");
}

}  // namespace
}  // namespace wv
