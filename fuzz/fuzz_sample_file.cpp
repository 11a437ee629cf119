// Sample files as read: any bytes, plain or Creative Voice File. The bytes
// loaded must be exactly those the format rules select, appended after the
// sample already there; bytes that name a sound container libsndfile does
// not take are refused. What libsndfile takes as a sound file is the sound
// file target's to check.
#include <sndfile.h>

#include <cstring>
#include <fstream>

#include "document/page_runs.h"
#include "files/sample_file.h"
#include "files/voice_file.h"
#include "fuzz/fuzz_harness.h"

namespace {

constexpr char kSignature[] = "Creative Voice File";
constexpr size_t kSignatureLength = 19;
constexpr size_t kHeaderLength = 32;
// A first block of type 9 has a longer header of its own, left out too.
constexpr size_t kFirstBlock = 26, kNewHeaderLength = 42;
constexpr uint8_t kNewSoundBlock = 9;

// libsndfile opens it, and it is neither a voice file nor MPEG (never
// decoded under this name).
bool TakenAsSound(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return false;
  sf_close(file);
  const int type = info.format & SF_FORMAT_TYPEMASK;
  return type != SF_FORMAT_VOC && type != SF_FORMAT_MPEG;
}

// The first bytes name a sound container.
bool NamesContainer(const uint8_t* data, size_t size) {
  auto is = [&](size_t at, const char* id) { return size >= at + 4 && std::memcmp(data + at, id, 4) == 0; };
  const bool riff = is(0, "RIFF") && is(8, "WAVE");
  const bool form = is(0, "FORM") && (is(8, "AIFF") || is(8, "AIFC") || is(8, "8SVX"));
  return riff || form || is(0, "RF64") || is(0, ".snd") || is(0, "fLaC") || is(0, "OggS");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wv;
  fuzz::FuzzEditor& editor = fuzz::StartedEditor();
  Editor& ed = editor.ed;
  // A short sample of its own comes first, so reading appends to it.
  const int32_t before = size ? data[0] % 32 : 0;
  ed.sample.EditLen = before;
  ed.sample.EditFree = ed.sample.StoreCapacity - before;
  for (int32_t i = 0; i < before; ++i) WriteByte(ed.sample, i, uint8_t(i));
  const std::string path = (fuzz::FuzzDirectory() / "input.bin").string();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  ed.sample.FileName = path;
  // A message that waits for a key gets one.
  editor.frontEnd.SetEvents(ParseEventsText("key SPACE\n").events);
  const int16_t result = ReadSampleFile(ed.files);
  fuzz::RequireInvariants(ed, "reading a sample file");
  const bool voice = size >= kSignatureLength && std::memcmp(data, kSignature, kSignatureLength) == 0;
  if (!voice && TakenAsSound(path)) return 0;
  for (int32_t i = 0; i < before; ++i)
    if (ReadByte(ed.sample, i) != uint8_t(i)) std::abort();
  if (!voice && NamesContainer(data, size)) {
    if (result != -1 || ed.sample.EditLen != before || ed.sample.EditFree != ed.sample.StoreCapacity - before)
      std::abort();
    return 0;
  }
  if (result != 0) std::abort();
  const bool newHeader = size > kFirstBlock && data[kFirstBlock] == kNewSoundBlock;
  const size_t first = voice ? (newHeader ? kNewHeaderLength : kHeaderLength) : 0;
  const size_t stored = size > first ? size - first : 0;
  const size_t added = voice ? (stored ? stored - 1 : 0) : stored;
  if (ed.sample.EditLen != before + int32_t(added) || ed.view.ViewBegin != 0 ||
      ed.view.ViewEnd != ed.sample.EditLen)
    std::abort();
  for (size_t i = 0; i < added; ++i)
    if (FastReadByte(ed.sample, before + int32_t(i)) != data[first + i]) std::abort();
  return 0;
}
