// The same edits on the program's pointer frame and on the strict frame the
// other tests run on: the store, the saved files, the device log and the
// screen must come out the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "shell/state_json.h"
#include "tests/editor_fixture.h"
#include "tests/run_wv.h"
#include "tests/sample_bytes.h"

namespace wv {
namespace {

using testing::HeadlessEditor;
using testing::RandomBytes;
using testing::ScratchDirectory;
using testing::StrictMachine;
using Bytes = std::vector<uint8_t>;

constexpr int32_t kFirstEmsPage = 16;
// Page ends between EMS pages, where the pointer frame must move along.
constexpr int32_t kEnd17 = (kFirstEmsPage + 1) * kPageBytes;
constexpr int32_t kEnd18 = (kFirstEmsPage + 2) * kPageBytes;
constexpr int32_t kSampleLength = (kFirstEmsPage + 3) * kPageBytes + 1234;

struct Outcome {
  Bytes store, saved, deviceLog;
  std::string state;
  std::array<std::vector<uint8_t>, 4> planes;
};

struct EditCase {
  const char* name;
  int32_t areaBegin, areaEnd, pos;  // marks set before the keys, -1 for none
  const char* events;
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

// The edit on a fresh editor with /E and the Covox, on the given frame, in
// dir (which holds in.raw) as its current directory.
Outcome Edit(const ScratchDirectory& dir, const EditCase& c, EmsFrame frame) {
  struct WorkingDirectory {
    std::filesystem::path start = std::filesystem::current_path();
    ~WorkingDirectory() { std::filesystem::current_path(start); }
  } restore;
  std::filesystem::current_path(dir.Path());
  std::filesystem::remove(dir / "out.raw");
  MachineSettings settings = StrictMachine();
  settings.emsFrame = frame;
  HeadlessEditor wv({"/E", "/C8", "/X1", "in.raw"}, settings);
  Outcome out;
  wv.LogDevices([&out](uint8_t b) { out.deviceLog.push_back(b); });
  EXPECT_FALSE(wv.Start());
  Editor& ed = wv.ed;
  if (c.areaBegin >= 0) ed.sample.AreaBegin = c.areaBegin, ed.sample.AreaEnd = c.areaEnd;
  if (c.pos >= 0) ed.view.Pos = c.pos;
  wv.RunScript(c.events);
  ForEachPageRun(ed.sample, 0, ed.sample.StoreCapacity + 16, [&](uint8_t* bytes, int32_t n, int32_t) {
    out.store.insert(out.store.end(), bytes, bytes + n);
  });
  out.state = StateJson(ed);
  const std::string saved = dir.ReadFile("out.raw");
  out.saved.assign(saved.begin(), saved.end());
  for (size_t p = 0; p < out.planes.size(); ++p)
    out.planes[p].assign(wv.machine.video.planes[p].begin(), wv.machine.video.planes[p].end());
  return out;
}

class OnBothFrames : public ::testing::TestWithParam<EditCase> {};

INSTANTIATE_TEST_SUITE_P(Edits, OnBothFrames,
                         ::testing::Values(
                             // The three-tap filters read the two bytes after the area: across
                             // a page end, from the next page.
                             EditCase{"LowPassAtAPageEnd", kEnd17 - 2, kEnd17, -1, "key C\n"},
                             EditCase{"HighPassAtAPageEnd", kEnd17 - 1, kEnd17, -1, "key H\n"},
                             EditCase{"EnhanceHighOverTwoPageEnds", kEnd17 - 7, kEnd18 + 3, -1, "key R\n"},
                             EditCase{"DoubleSpeedAcrossPages", kEnd17 - 1001, kEnd18 + 999, -1, "key G\n"},
                             EditCase{"UnOversampleAcrossPages", kEnd17 - 1001, kEnd18 + 999, -1, "key O\n"},
                             // The paste puts back every byte of the cut: a second one changes the store.
                             EditCase{"CutAndPasteAcrossPages", kEnd17 - 100, kEnd18 + 100, kEnd17 + 5,
                                      "key DEL\nkey INS\nkey INS\n"},
                             EditCase{"SaveTheWholeSample", -1, -1, -1, "key s\ntext out.raw\nkey ENTER\n"},
                             EditCase{"SaveABlockAcrossPagesAndLoadItBack", kEnd17 - 300, kEnd18 + 300, -1,
                                      "key b\ntext out.raw\nkey ENTER\nkey l\ntext out.raw\nkey ENTER\n"},
                             EditCase{"MergeOverAPageEnd", -1, -1, -1, "key y\ntext in.raw\nkey ENTER\n"},
                             // Loop off, then one pass over the area that crosses into the next
                             // page while it plays.
                             EditCase{"PlayAcrossAPageEnd", kEnd17 - 700, kEnd17 + 700, -1,
                                      "key k\nkey a\nwait 500\nkey m\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(OnBothFrames, GiveTheSameResults) {
  ScratchDirectory dir;
  const Bytes sample = RandomBytes(size_t(kSampleLength), 5);
  dir.WriteFile("in.raw", std::string(sample.begin(), sample.end()));
  const Outcome strict = Edit(dir, GetParam(), EmsFrame::kStrict);
  const Outcome pointer = Edit(dir, GetParam(), EmsFrame::kPointer);
  // Something to compare: the edit changed the store, or wrote or played.
  const Outcome untouched = Edit(dir, EditCase{"", -1, -1, -1, ""}, EmsFrame::kStrict);
  EXPECT_TRUE(strict.store != untouched.store || !strict.saved.empty() || !strict.deviceLog.empty());
  EXPECT_TRUE(pointer.store == strict.store);
  EXPECT_EQ(pointer.saved, strict.saved);
  EXPECT_EQ(pointer.deviceLog, strict.deviceLog);
  EXPECT_EQ(pointer.state, strict.state);
  EXPECT_TRUE(pointer.planes == strict.planes) << "the screens differ";
}

}  // namespace
}  // namespace wv
