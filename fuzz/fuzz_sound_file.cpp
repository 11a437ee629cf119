// Sound files as read: whatever the bytes, a load or a merge either adds
// the converted sound (Speed a rate the editor plays, the sample before it
// untouched) or fails and changes nothing at all.
#include <fstream>

#include "document/page_runs.h"
#include "files/sample_file.h"
#include "fuzz/fuzz_harness.h"

namespace {

constexpr int32_t kSampleBefore = 40;
constexpr uint16_t kSpeedBefore = 12345;
// Where a failed read must not have written.
constexpr int32_t kWatched = 65536;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wv;
  fuzz::FuzzEditor& editor = fuzz::StartedEditor();
  Editor& ed = editor.ed;
  ed.sample.EditLen = kSampleBefore;
  ed.sample.EditFree = ed.sample.StoreCapacity - kSampleBefore;
  ed.sample.Speed = kSpeedBefore;
  ed.sample.AreaBegin = ed.sample.AreaEnd = -1;
  ForEachPageRun(ed.sample, 0, kSampleBefore + kWatched, [](uint8_t* bytes, int32_t n, int32_t offset) {
    for (int32_t i = 0; i < n; ++i) bytes[i] = offset + i < kSampleBefore ? uint8_t(offset + i) : kSilence;
  });
  // The name says .wav: MPEG would be taken only under .mp3.
  const std::string path = (fuzz::FuzzDirectory() / "input.wav").string();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  ed.sample.FileName = path;
  const SampleReading reading = size && (data[size - 1] & 1) ? SampleReading::Merge : SampleReading::Load;
  // A message that waits for a key gets one.
  editor.frontEnd.SetEvents(ParseEventsText("key SPACE\n").events);
  const int16_t result = ReadSampleFile(ed.files, reading);
  fuzz::RequireInvariants(ed, "reading a sound file");
  // The sample before stays; after a failure so does the silence behind it.
  const int32_t watched = result == 0 ? kSampleBefore : kSampleBefore + kWatched;
  ForEachPageRun(ed.sample, 0, watched, [](uint8_t* bytes, int32_t n, int32_t offset) {
    for (int32_t i = 0; i < n; ++i)
      if (bytes[i] != (offset + i < kSampleBefore ? uint8_t(offset + i) : kSilence)) std::abort();
  });
  if (result != 0) {
    if (ed.sample.EditLen != kSampleBefore || ed.sample.Speed != kSpeedBefore) std::abort();
    return 0;
  }
  if (ed.view.ViewBegin != 0 || ed.view.ViewEnd != ed.sample.EditLen) std::abort();
  if (reading == SampleReading::Merge && ed.sample.Speed != kSpeedBefore) std::abort();
  if (ed.sample.Speed < 1 || ed.sample.Speed > kHighestRate) std::abort();
  return 0;
}
