#include "files/resample_command.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/page_runs.h"
#include "document/undo_history.h"
#include "files/rate_converter.h"
#include "files/sound_file.h"
#include "shell/editor.h"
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
// bytes (or the resampler failed).
bool Resampled(Editor& ed, int32_t toRate, int32_t room, std::vector<uint8_t>& bytes) {
  RateConverter converter(ed.sample.Speed, toRate);
  ByteConverter toByte(ed.ditherWanted);
  std::vector<double> values, out;
  bool fits = converter.Ready();
  auto keep = [&] {
    fits = fits && out.size() <= size_t(room) - bytes.size();
    if (fits)
      for (double v : out) bytes.push_back(toByte(v));
    out.clear();
  };
  ForEachPageRun(ed.sample, 0, ed.sample.EditLen, [&](uint8_t* run, int32_t n, int32_t) {
    if (!fits) return;
    values.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) values[size_t(i)] = SoundValue(run[i]);
    fits = converter.Feed(values.data(), values.size(), out);
    keep();
  });
  fits = fits && converter.Finish(out);
  keep();
  return fits;
}

}  // namespace

ResampleOutcome ResampleTo(Editor& ed, int32_t rate) {
  std::vector<uint8_t> bytes;
  const int32_t oldLength = ed.sample.EditLen;
  if (!Resampled(ed, rate, oldLength + ed.sample.EditFree, bytes)) return ResampleOutcome::NoRoom;
  const int32_t newLength = int32_t(bytes.size());
  if (!RecordOverwrite(ed.undo, 0, std::max(oldLength, newLength))) return ResampleOutcome::Declined;
  ForEachPageRun(ed.sample, 0, newLength, [&](uint8_t* run, int32_t n, int32_t offset) {
    std::memcpy(run, bytes.data() + offset, size_t(n));
  });
  // What the shorter sample gives up is silence again, as after a cut.
  ForEachPageRun(ed.sample, newLength, oldLength,
                 [](uint8_t* run, int32_t n, int32_t) { std::memset(run, kSilence, size_t(n)); });
  const int32_t fromRate = ed.sample.Speed;
  ed.sample.EditLen = newLength;
  ed.sample.EditFree -= newLength - oldLength;
  for (int32_t* offset : {&ed.view.ViewBegin, &ed.view.ViewEnd, &ed.view.Pos})
    *offset = Scaled(*offset, fromRate, rate);
  if (ed.sample.AreaBegin != -1) {
    ed.sample.AreaBegin = Scaled(ed.sample.AreaBegin, fromRate, rate);
    ed.sample.AreaEnd = Scaled(ed.sample.AreaEnd, fromRate, rate);
    KeepMarksInSample(ed.sample);
  }
  ed.view.Pos = std::min(ed.view.Pos, ed.sample.EditLen);
  ed.view.ViewEnd = std::min(ed.view.ViewEnd, ed.sample.EditLen);
  ed.view.ViewBegin = std::min(ed.view.ViewBegin, ed.view.ViewEnd);
  ed.sample.Speed = uint16_t(rate);
  FinishStep(ed.undo);
  return ResampleOutcome::Done;
}

void ResampleSample(Editor& ed) {
  const int32_t rate = PromptNumber(ed.ui, kResamplePromptText);
  if (rate >= kLowestResampleRate && rate <= kHighestRate && rate != ed.sample.Speed) {
    ShowMessage(ed.ui, kPleaseWaitText);
    if (ResampleTo(ed, rate) == ResampleOutcome::NoRoom) {
      ShowMessage(ed.ui, kNoRoomText);
      WaitEvent(ed.ui);
    }
  }
  RefreshScreen(ed.ui, kRefreshWaveform);
}

}  // namespace wv
