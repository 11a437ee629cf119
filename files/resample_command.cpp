#include "files/resample_command.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "files/rate_converter.h"
#include "files/sound_file.h"
#include "shell/editor.h"
#include "store/page_runs.h"
#include "store/undo_history.h"
#include "ui/input.h"
#include "ui/message_box.h"
#include "ui/status_panel.h"

namespace wv {

namespace {

constexpr const char* kResamplePromptText = "Resample to rate: ";
constexpr const char* kNoRoomText = "No room for the sample at that rate! Press a key...";

// An offset at the old rate as the offset of the same moment at the new one.
int32_t Scaled(int32_t offset, int32_t fromRate, int32_t toRate) {
  return int32_t((int64_t(offset) * toRate + fromRate / 2) / fromRate);
}

// The sample at the new rate, or false when it would hold more than room
// bytes (or the resampler failed). The length is known before any of it is
// converted: the resampler gives the rounded product of length and ratio.
bool Resampled(Editor& ed, int32_t toRate, int32_t room, std::vector<uint8_t>& bytes) {
  RateConverter converter(ed.Speed, toRate);
  ByteConverter toByte(ed.ditherWanted);
  std::vector<double> values;
  bool fits = converter.Ready() && Scaled(ed.EditLen, ed.Speed, toRate) <= room;
  const RateConverter::Sink keep = [&](const double* out, size_t count) {
    fits = fits && count <= size_t(room) - bytes.size();
    if (fits)
      for (size_t i = 0; i < count; ++i) bytes.push_back(toByte(out[i]));
    return fits;
  };
  ForEachPageRun(ed, 0, ed.EditLen, [&](uint8_t* run, int32_t n, int32_t) {
    if (!fits) return;
    values.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) values[size_t(i)] = SoundValue(run[i]);
    fits = converter.Feed(values.data(), values.size(), keep) && fits;
  });
  return fits && converter.Finish(keep) && fits;
}

}  // namespace

ResampleOutcome ResampleTo(Editor& ed, int32_t rate) {
  std::vector<uint8_t> bytes;
  const int32_t oldLength = ed.EditLen;
  if (!Resampled(ed, rate, oldLength + ed.EditFree, bytes)) return ResampleOutcome::NoRoom;
  const int32_t newLength = int32_t(bytes.size());
  if (!RecordOverwrite(ed, 0, std::max(oldLength, newLength))) return ResampleOutcome::Declined;
  ForEachPageRun(ed, 0, newLength, [&](uint8_t* run, int32_t n, int32_t offset) {
    std::memcpy(run, bytes.data() + offset, size_t(n));
  });
  // What the shorter sample gives up is silence again, as after a cut.
  ForEachPageRun(ed, newLength, oldLength,
                 [](uint8_t* run, int32_t n, int32_t) { std::memset(run, kSilence, size_t(n)); });
  const int32_t fromRate = ed.Speed;
  ed.EditLen = newLength;
  ed.EditFree -= newLength - oldLength;
  for (int32_t* offset : {&ed.ViewBegin, &ed.ViewEnd, &ed.Pos}) *offset = Scaled(*offset, fromRate, rate);
  if (ed.AreaBegin != -1) {
    ed.AreaBegin = Scaled(ed.AreaBegin, fromRate, rate);
    ed.AreaEnd = Scaled(ed.AreaEnd, fromRate, rate);
    KeepMarksInSample(ed);
  }
  ed.Pos = std::min(ed.Pos, ed.EditLen);
  ed.ViewEnd = std::min(ed.ViewEnd, ed.EditLen);
  ed.ViewBegin = std::min(ed.ViewBegin, ed.ViewEnd);
  ed.Speed = uint16_t(rate);
  FinishStep(ed);
  return ResampleOutcome::Done;
}

void ResampleSample(Editor& ed) {
  const int32_t rate = PromptNumber(ed, kResamplePromptText);
  if (rate >= kLowestResampleRate && rate <= kHighestRate && rate != ed.Speed) {
    ShowMessage(ed, kPleaseWaitText);
    if (ResampleTo(ed, rate) == ResampleOutcome::NoRoom) {
      ShowMessage(ed, kNoRoomText);
      WaitEvent(ed);
    }
  }
  RefreshScreen(ed, kRefreshWaveform);
}

}  // namespace wv
