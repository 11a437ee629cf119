/*
 * Checks how file names are escaped in the editor's JSON state: a name is set, the state is
 * written, and the value, still in its quotes, is picked out and compared.
 */
#include "shell/state_json.h"

#include <gtest/gtest.h>

#include "tests/editor_fixture.h"
#include "tests/run_wv.h"

namespace wv {
namespace {

TEST(StateJson, FileNamesOfAnyBytesGiveValidJson) {
  const struct {
    std::string name, quoted;
  } cases[] = {
      {"drum.wav", "\"drum.wav\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5.raw",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5.raw\""},  // UTF-8 stays
      {"a\xff"
       "b",
       "\"a\\u00ffb\""},
      {"\xc3", "\"\\u00c3\""},                                   // cut short
      {"\xc0\xaf", "\"\\u00c0\\u00af\""},                        // overlong
      {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},             // a surrogate
      {"\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},  // past U+10FFFF
      {"q\"\\\n", "\"q\\\"\\\\\\u000a\""},
  };
  testing::HeadlessEditor wv;
  ASSERT_FALSE(wv.Start());
  for (const auto& c : cases) {
    wv.ed.sample.FileName = c.name;
    EXPECT_EQ(testing::StateValue(StateJson(wv.ed), "FileName"), c.quoted) << c.name;
  }
}

}  // namespace
}  // namespace wv
