#include "files/resample_command.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "document/page_runs.h"
#include "document/undo_history.h"
#include "files/file_parts.h"
#include "files/rate_converter.h"
#include "files/sound_file.h"
#include "ui/input.h"
#include "ui/message_box.h"
#include "ui/status_panel.h"

namespace wv {

namespace {

constexpr const char* kResamplePromptText = "Resample to rate: ";
constexpr const char* kNoRoomText = "No room for the sample at that rate! Press a key...";

// An offset at the old rate as the offset of the same moment at the new one,
// before and after rounding.
double Moment(int32_t offset, double fromRate, double toRate) { return double(offset) * toRate / fromRate; }
int32_t Scaled(int32_t offset, double fromRate, double toRate) {
  return int32_t(std::floor(Moment(offset, fromRate, toRate) + 0.5));
}

// The sample at the new rate, or false when it would hold more than room
// bytes (or the resampler failed). The length is known before any of it is
// converted: the resampler gives the rounded product of length and ratio.
bool Resampled(FileParts& files, double toRate, int32_t room, std::vector<uint8_t>& bytes) {
  if (std::floor(Moment(files.sample.EditLen, files.sample.Speed, toRate) + 0.5) > room) return false;
  RateConverter converter(files.sample.Speed, toRate);
  ByteConverter toByte(files.ditherWanted);
  std::vector<double> values;
  bool fits = converter.Ready();
  const RateConverter::Sink keep = [&](const double* out, size_t count) {
    fits = fits && count <= size_t(room) - bytes.size();
    if (fits)
      for (size_t i = 0; i < count; ++i) bytes.push_back(toByte(out[i]));
    return fits;
  };
  ForEachPageRun(files.sample, 0, files.sample.EditLen, [&](uint8_t* run, int32_t n, int32_t) {
    if (!fits) return;
    values.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) values[size_t(i)] = SoundValue(run[i]);
    fits = converter.Feed(values.data(), values.size(), keep) && fits;
  });
  return fits && converter.Finish(keep) && fits;
}

// The whole sample from Speed to rate, Speed then speedAfter.
ResampleOutcome Convert(FileParts& files, double rate, uint16_t speedAfter) {
  std::vector<uint8_t> bytes;
  const int32_t oldLength = files.sample.EditLen;
  if (!Resampled(files, rate, oldLength + files.sample.EditFree, bytes)) return ResampleOutcome::NoRoom;
  const int32_t newLength = int32_t(bytes.size());
  SampleChange change(files.undo);
  if (!change.Overwrite(0, std::max(oldLength, newLength))) return ResampleOutcome::Declined;
  ForEachPageRun(files.sample, 0, newLength, [&](uint8_t* run, int32_t n, int32_t offset) {
    std::memcpy(run, bytes.data() + offset, size_t(n));
  });
  // What the shorter sample gives up is silence again, as after a cut.
  ForEachPageRun(files.sample, newLength, oldLength,
                 [](uint8_t* run, int32_t n, int32_t) { std::memset(run, kSilence, size_t(n)); });
  const double fromRate = files.sample.Speed;
  Grow(files.sample, newLength - oldLength);
  for (int32_t* offset : {&files.ui.view.ViewBegin, &files.ui.view.ViewEnd, &files.ui.view.Pos})
    *offset = Scaled(*offset, fromRate, rate);
  if (files.sample.AreaBegin != -1) {
    files.sample.AreaBegin = Scaled(files.sample.AreaBegin, fromRate, rate);
    files.sample.AreaEnd = Scaled(files.sample.AreaEnd, fromRate, rate);
    KeepMarksInSample(files.sample);
  }
  files.ui.view.Pos = std::min(files.ui.view.Pos, files.sample.EditLen);
  files.ui.view.ViewEnd = std::min(files.ui.view.ViewEnd, files.sample.EditLen);
  files.ui.view.ViewBegin = std::min(files.ui.view.ViewBegin, files.ui.view.ViewEnd);
  files.sample.Speed = speedAfter;
  change.Finish();
  return ResampleOutcome::Done;
}

}  // namespace

ResampleOutcome ResampleTo(FileParts& files, int32_t rate) { return Convert(files, rate, uint16_t(rate)); }

ResampleOutcome Stretch(FileParts& files, double factor) {
  return Convert(files, files.sample.Speed * factor, files.sample.Speed);
}

void ResampleSample(FileParts& files) {
  const int32_t rate = PromptNumber(files.ui, kResamplePromptText);
  if (rate >= kLowestResampleRate && rate <= kHighestRate && rate != files.sample.Speed) {
    ShowMessage(files.ui, kPleaseWaitText);
    if (ResampleTo(files, rate) == ResampleOutcome::NoRoom) {
      ShowMessage(files.ui, kNoRoomText);
      WaitEvent(files.ui);
    }
  }
  RefreshScreen(files.ui, kRefreshWaveform);
}

}  // namespace wv
