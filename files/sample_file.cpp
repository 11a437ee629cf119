#include "files/sample_file.h"

#include <algorithm>
#include <cstring>

#include "shell/editor.h"
#include "shell/main_loop.h"
#include "store/page_runs.h"
#include "ui/message_box.h"

namespace wv {

namespace {

constexpr const char* kLoadingMessage = "Loading...";
constexpr const char* kReadErrorMessage = "Read error! Press a key...";
constexpr const char* kTooBigMessage = "File too big, rest not loaded! Press a key...";
constexpr const char* kSavingMessage = "Saving...";
constexpr const char* kSavingBlockMessage = "Saving block...";
constexpr const char* kWriteErrorMessage = "Write error! Press a key...";
constexpr char kVoiceSignature[] = "Creative Voice File";
constexpr int32_t kVoiceSignatureLength = sizeof kVoiceSignature - 1;
constexpr int32_t kVoiceHeaderLength = 32;

int16_t Complain(Editor& ed, const char* message) {
  ShowMessage(ed, message);
  WaitEvent(ed);
  return -1;
}

// Reads up to count bytes of the file straight into the store from offset
// on, one page at a time so that pages past the end of the file are never
// mapped. Sets ended at the end of the file or on a read error.
int32_t ReadIntoStore(Editor& ed, std::FILE* file, int32_t offset, int32_t count, bool& ended) {
  int32_t stored = 0;
  while (stored < count && !ended) {
    const int32_t begin = offset + stored;
    const int32_t end = int32_t(std::min<int64_t>(int64_t(offset) + count, (int64_t(begin >> 16) + 1) << 16));
    bool mapped = false;
    ForEachPageRun(ed, begin, end, [&](uint8_t* bytes, int32_t n, int32_t) {
      mapped = true;
      const size_t got = std::fread(bytes, 1, size_t(n), file);
      stored += int32_t(got);
      ended = got < size_t(n);
    });
    if (!mapped) break;
  }
  return stored;
}

bool HoldsVoiceSignature(Editor& ed, int32_t offset) {
  for (int32_t i = 0; i < kVoiceSignatureLength; ++i)
    if (FastReadByte(ed, offset + i) != uint8_t(kVoiceSignature[i])) return false;
  return true;
}

int16_t WriteRange(Editor& ed, int32_t begin, int32_t end, const char* message) {
  ed.screen.DrawInterrupted = false;
  ShowMessage(ed, message);
  ReplacementFile file(ed.machine.dos);
  if (file.Create(ed.FileName) != 0) return Complain(ed, kWriteErrorMessage);
  int64_t written = 0;
  ForEachPageRun(ed, begin, end, [&](uint8_t* bytes, int32_t n, int32_t) {
    if (written >= 0) written = file.Write(bytes, size_t(n)) == 0 ? written + n : -1;
  });
  // A page that could not be mapped leaves the file short: no success then.
  if (written != std::max(end - begin, 0) || file.Commit() != 0) return Complain(ed, kWriteErrorMessage);
  return 0;
}

}  // namespace

int16_t ReadSampleFile(Editor& ed) {
  ed.screen.DrawInterrupted = false;
  ShowMessage(ed, kLoadingMessage);
  std::FILE* file = ed.machine.dos.OpenForReading(ed.FileName);
  if (!file) return Complain(ed, kReadErrorMessage);
  const int32_t at = ed.EditLen;
  bool ended = false;
  int32_t k = ReadIntoStore(ed, file, at, std::min(kVoiceHeaderLength, ed.EditFree), ended);
  const bool voice = k >= kVoiceSignatureLength && HoldsVoiceSignature(ed, at);
  // A voice file's data overwrites its header; the file reads on in sequence.
  if (voice) k = 0;
  k += ReadIntoStore(ed, file, at + k, ed.EditFree - k, ended);
  const bool failed = std::ferror(file);
  const bool cutShort = !ended && k == ed.EditFree && std::fgetc(file) != EOF;
  std::fclose(file);
  const int32_t count = voice ? std::max(k - 1, 0) : k;
  ed.EditFree -= count;
  ed.EditLen += count;
  ed.ViewBegin = 0;
  ed.ViewEnd = ed.EditLen;
  // What did arrive stays loaded, but the user must know the sample is not
  // the whole file before saving it over the same name.
  if (failed)
    Complain(ed, kReadErrorMessage);
  else if (cutShort)
    Complain(ed, kTooBigMessage);
  return 0;
}

int16_t WriteSampleFile(Editor& ed) { return WriteRange(ed, 0, ed.EditLen, kSavingMessage); }

int16_t WriteBlockFile(Editor& ed) {
  return WriteRange(ed, std::max(ed.AreaBegin, int32_t(0)), ed.AreaEnd, kSavingBlockMessage);
}

}  // namespace wv
