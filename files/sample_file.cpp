#include "files/sample_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "document/page_runs.h"
#include "files/file_guard.h"
#include "files/file_parts.h"
#include "files/sound_file.h"
#include "files/voice_file.h"
#include "ui/input.h"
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
// A first block of type 9 (as a low Speed is written) carries the rate, the
// sample's form and reserved bytes instead of the time constant.
constexpr long kVoiceFirstBlock = 26;
constexpr int32_t kVoiceNewHeaderLength = 42;
constexpr long kVoiceFirstBlockField = 20;
constexpr int kVoiceEndBlock = 0;

// The store's page switches while a file is decoded into it go unseen, and
// at the end the page mapped before is mapped again: a read that fails
// leaves the store, and the page indicator, as it found them.
class UnseenSwitches {
 public:
  explicit UnseenSwitches(Sample& sample)
      : sample(sample), reports(std::exchange(sample.store.reports, {})), page(sample.store.mappedPage) {}
  ~UnseenSwitches() {
    if (page >= 0) MapPage(sample, page);
    sample.store.reports = std::move(reports);
  }
  UnseenSwitches(const UnseenSwitches&) = delete;
  UnseenSwitches& operator=(const UnseenSwitches&) = delete;

 private:
  Sample& sample;
  StoreReports reports;
  int16_t page;
};

int16_t Complain(FileParts& files, const char* message) {
  ShowMessage(files.ui, message);
  files.ui.machine.dos.ReportError(message);
  WaitEvent(files.ui);
  return -1;
}

// Reads up to count bytes of the file straight into the store from offset
// on, one page at a time so that pages past the end of the file are never
// mapped. Sets ended at the end of the file or on a read error.
int32_t ReadIntoStore(FileParts& files, std::FILE* file, int32_t offset, int32_t count, bool& ended) {
  int32_t stored = 0;
  while (stored < count && !ended) {
    const int32_t begin = offset + stored;
    const int32_t end = int32_t(std::min<int64_t>(int64_t(offset) + count, (int64_t(begin >> 16) + 1) << 16));
    bool mapped = false;
    ForEachPageRun(files.sample, begin, end, [&](uint8_t* bytes, int32_t n, int32_t) {
      mapped = true;
      const size_t got = std::fread(bytes, 1, size_t(n), file);
      stored += int32_t(got);
      ended = got < size_t(n);
    });
    if (!mapped) break;
  }
  return stored;
}

bool StartsWithVoiceSignature(std::FILE* file) {
  char start[kVoiceSignatureLength];
  const bool voice = std::fread(start, 1, sizeof start, file) == sizeof start &&
                     std::memcmp(start, kVoiceSignature, sizeof start) == 0;
  std::rewind(file);
  return voice;
}

// Little-endian, as the voice file stores its numbers; -1 past the end.
int64_t ReadLittleEndian(std::FILE* file, int bytes) {
  int64_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    const int c = std::fgetc(file);
    if (c == EOF) return -1;
    value |= int64_t(c) << (8 * i);
  }
  return value;
}

// The rate of the first sound block, walking the blocks from the offset the
// header gives; 0 when there is none. The bytes loaded do not depend on it.
int32_t VoiceRate(std::FILE* file) {
  int32_t rate = 0;
  if (std::fseek(file, kVoiceFirstBlockField, SEEK_SET) == 0) {
    int64_t block = ReadLittleEndian(file, 2);
    while (block >= 0 && std::fseek(file, long(block), SEEK_SET) == 0) {
      const int64_t type = ReadLittleEndian(file, 1);
      const int64_t length = ReadLittleEndian(file, 3);
      if (type == kVoiceEndBlock || length < 0) break;
      if (type == kVoiceSoundBlock) {
        const int64_t timeConstant = ReadLittleEndian(file, 1);
        if (timeConstant >= 0) {
          const int32_t divisor = kVoiceTimeConstantBase - int32_t(timeConstant);
          rate = (kVoiceClock + divisor / 2) / divisor;
        }
        break;
      }
      if (type == kVoiceNewSoundBlock) {
        rate = int32_t(std::clamp<int64_t>(ReadLittleEndian(file, 4), 0, kHighestRate));
        break;
      }
      block += 4 + length;
    }
  }
  std::rewind(file);
  return std::min(rate, kHighestRate);
}

// How much of a voice file comes before its sound: the file's header and the
// first block's.
int32_t VoiceHeaderLength(std::FILE* file) {
  int32_t length = kVoiceHeaderLength;
  if (std::fseek(file, kVoiceFirstBlock, SEEK_SET) == 0 && std::fgetc(file) == kVoiceNewSoundBlock)
    length = kVoiceNewHeaderLength;
  std::rewind(file);
  return length;
}

// The seed's reading: every byte as it is, a voice file's header and
// terminator left out.
int16_t ReadRawBytes(FileParts& files, std::FILE* file, SampleReading reading) {
  const int32_t at = files.sample.EditLen;
  const bool voiceFile = StartsWithVoiceSignature(file);
  if (voiceFile && reading == SampleReading::Load) {
    if (const int32_t rate = VoiceRate(file)) files.sample.Speed = uint16_t(rate);
  }
  const int32_t headerLength = voiceFile ? VoiceHeaderLength(file) : kVoiceHeaderLength;
  bool ended = false;
  int32_t k = ReadIntoStore(files, file, at, std::min(headerLength, files.sample.EditFree), ended);
  // A voice file's data overwrites its header (when the room took all of its
  // signature); the file reads on in sequence.
  const bool voice = voiceFile && k >= kVoiceSignatureLength;
  if (voice) k = 0;
  k += ReadIntoStore(files, file, at + k, files.sample.EditFree - k, ended);
  const bool failed = std::ferror(file);
  const bool cutShort = !ended && k == files.sample.EditFree && std::fgetc(file) != EOF;
  std::fclose(file);
  const int32_t count = voice ? std::max(k - 1, 0) : k;
  Grow(files.sample, count);
  files.ui.view.ViewBegin = 0;
  files.ui.view.ViewEnd = files.sample.EditLen;
  // What did arrive stays loaded, but the user must know the sample is not
  // the whole file before saving it over the same name.
  if (failed)
    Complain(files, kReadErrorMessage);
  else if (cutShort)
    Complain(files, kTooBigMessage);
  return 0;
}

// A loaded file's loop becomes the area, held inside what was loaded, and
// its type the sample's.
void MarkLoop(FileParts& files, int32_t at, int32_t count, SoundLoop loop) {
  if (!loop.Present()) return;
  const int32_t begin = std::clamp(loop.begin, int32_t(0), count), end = std::clamp(loop.end, begin, count);
  if (begin == end) return;
  files.sample.AreaBegin = at + begin;
  files.sample.AreaEnd = at + end;
  files.sample.loopType = loop.type;
}

// The marked area, where it lies inside the sample, travels as the file's
// sustain loop, of the sample's loop type.
SoundLoop SampleLoop(const FileParts& files) {
  const bool loop = AreaMarked(files.sample) && files.sample.AreaBegin < files.sample.AreaEnd &&
                    files.sample.AreaEnd <= files.sample.EditLen;
  return loop ? SoundLoop{files.sample.AreaBegin, files.sample.AreaEnd, files.sample.loopType} : SoundLoop{};
}

int16_t WriteRange(FileParts& files, int32_t begin, int32_t end, const char* message, SoundLoop loop = {}) {
  EnterDialog(files.ui);
  ShowMessage(files.ui, message);
  if (WriteStoreRange(files, files.sample.FileName, begin, end, FormatForName(files.sample.FileName),
                      files.sample.Speed, loop) != 0)
    return Complain(files, kWriteErrorMessage);
  return 0;
}

// Makes the written file name's content; the file guard then knows it as
// the program's own.
int16_t Commit(FileParts& files, ReplacementFile& file, const std::string& name) {
  if (file.Commit() != 0) return -1;
  if (file.Committed()) RememberWritten(files, name, *file.Committed());
  return 0;
}

}  // namespace

int16_t ReadSampleFile(FileParts& files, SampleReading reading) {
  EnterDialog(files.ui);
  ShowMessage(files.ui, kLoadingMessage);
  std::FILE* file = files.ui.machine.dos.OpenForReading(files.sample.FileName);
  if (!file) return Complain(files, kReadErrorMessage);
  // The store takes a raw file a page at a time: one read each, no buffer.
  std::setvbuf(file, nullptr, _IONBF, 0);
  if (StartsWithVoiceSignature(file)) return ReadRawBytes(files, file, reading);
  DecodedSound sound;
  const int32_t rate = reading == SampleReading::Merge ? files.sample.Speed : 0;
  const int32_t at = files.sample.EditLen;
  DecodeOutcome outcome;
  {
    UnseenSwitches unseen(files.sample);
    outcome = DecodeSoundFile(file, files.sample.FileName, files, at, files.sample.EditFree, rate,
                              files.ditherWanted, sound);
  }
  if (outcome == DecodeOutcome::NotSound) {
    std::rewind(file);
    return ReadRawBytes(files, file, reading);
  }
  std::fclose(file);
  if (outcome == DecodeOutcome::Failed) return Complain(files, kReadErrorMessage);
  const int32_t count = sound.count;
  // The decoded sound's pages are shown as they come into the sample, as
  // ever: one after the other.
  ForEachPageRun(files.sample, at, at + count, [](uint8_t*, int32_t, int32_t) {});
  Grow(files.sample, count);
  files.ui.view.ViewBegin = 0;
  files.ui.view.ViewEnd = files.sample.EditLen;
  if (reading == SampleReading::Load) {
    files.sample.Speed = uint16_t(sound.rate);
    MarkLoop(files, at, count, sound.loop);
  }
  if (sound.cutShort) Complain(files, kTooBigMessage);
  return 0;
}

int16_t WriteStoreRange(FileParts& files, const std::string& name, int32_t begin, int32_t end,
                        SoundFormat format, uint16_t rate, SoundLoop loop) {
  ReplacementFile file(files.ui.machine.dos);
  if (format != SoundFormat::Headerless) {
    const bool written = WriteSoundFile(files, file, name, begin, end, format, rate, loop) == 0;
    return written ? Commit(files, file, name) : -1;
  }
  if (file.Create(name) != 0) return -1;
  int64_t written = 0;
  ForEachPageRun(files.sample, begin, end, [&](uint8_t* bytes, int32_t n, int32_t) {
    if (written >= 0) written = file.Write(bytes, size_t(n)) == 0 ? written + n : -1;
  });
  // A page that could not be mapped leaves the file short: no success then.
  return written == std::max(end - begin, int32_t(0)) ? Commit(files, file, name) : -1;
}

int16_t WriteWaveFile(FileParts& files, const std::string& name, uint16_t rate) {
  return WriteStoreRange(files, name, 0, files.sample.EditLen, SoundFormat::Wave, rate, SampleLoop(files));
}

int16_t WriteSampleFile(FileParts& files) {
  return WriteRange(files, 0, files.sample.EditLen, kSavingMessage, SampleLoop(files));
}

int16_t WriteBlockFile(FileParts& files) {
  return WriteRange(files, std::max(files.sample.AreaBegin, int32_t(0)), files.sample.AreaEnd,
                    kSavingBlockMessage);
}

}  // namespace wv
