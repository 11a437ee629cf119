#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/run_wv.h"

namespace wv {
namespace {

using testing::RunWv;
using testing::ScratchDirectory;
using Bytes = std::vector<uint8_t>;

// A sample shorter than the screen is wide, so the view has zoom 1 and
// mouse column x is sample offset x.
constexpr size_t kLength = 600;

Bytes Splice(const Bytes& a, size_t at, const Bytes& inserted) {
  Bytes out(a.begin(), a.begin() + std::ptrdiff_t(at));
  out.insert(out.end(), inserted.begin(), inserted.end());
  out.insert(out.end(), a.begin() + std::ptrdiff_t(at), a.end());
  return out;
}

TEST(EndToEndEditing, MarkCutPasteFilterAndSave) {
  Bytes sample(kLength);
  for (size_t i = 0; i < kLength; ++i) sample[i] = uint8_t(i * 37 + i / 7);
  ScratchDirectory dir;
  dir.WriteFile("in.raw", std::string(sample.begin(), sample.end()));

  const auto run = RunWv(dir, {"/C1", "in.raw"},
                         "mouse 100 100 1\n"  // drag out the area 100-149
                         "mouse 130 100 1\n"
                         "mouse 150 100 1\n"
                         "mouse 150 100 0\n"
                         "key DEL\n"
                         "mouse 300 120 2\n"  // Pos 300
                         "mouse 300 120 0\n"
                         "key INS\n"
                         "mouse 250 60 1\n"  // the area 50-249, dragged leftwards
                         "mouse 50 60 1\n"
                         "mouse 50 60 0\n"
                         "key C\n"
                         "state after.json\n"
                         "key s\n"
                         "text out.raw\n"
                         "key ENTER\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;

  // Cut keeps all 50 bytes in the Clipboard, and paste inserts them all.
  Bytes cut(sample.begin(), sample.begin() + 100);
  cut.insert(cut.end(), sample.begin() + 150, sample.end());
  const Bytes clipboard(sample.begin() + 100, sample.begin() + 150);
  Bytes expected = Splice(cut, 300, clipboard);
  // Low-pass over 50-249: each byte is the mean of itself and the next two
  // as they were, the last two reading the bytes after the area.
  const Bytes before = expected;
  for (size_t p = 50; p < 250; ++p) expected[p] = uint8_t((before[p] + before[p + 1] + before[p + 2]) / 3);

  const std::string state = dir.ReadFile("after.json");
  EXPECT_EQ(testing::StateValue(state, "EditLen"), std::to_string(kLength));
  EXPECT_EQ(testing::StateValue(state, "CutLen"), "50");
  EXPECT_EQ(testing::StateValue(state, "AreaBegin"), "50");
  EXPECT_EQ(testing::StateValue(state, "AreaEnd"), "250");
  const std::string saved = dir.ReadFile("out.raw");
  EXPECT_TRUE(Bytes(saved.begin(), saved.end()) == expected) << saved.size() << " bytes saved";
}

}  // namespace
}  // namespace wv
