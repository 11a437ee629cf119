#include "files/tuning_commands.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "document/page_runs.h"
#include "files/file_parts.h"
#include "files/resample_command.h"
#include "pitch/note_names.h"
#include "pitch/pitch_detector.h"
#include "ui/input.h"
#include "ui/message_box.h"
#include "ui/status_panel.h"

namespace wv {

namespace {

constexpr const char* kNoPitchText = "No pitch found! Press a key...";
constexpr const char* kTunePromptText = "Tune to note: ";
constexpr const char* kNoRoomText = "No room for the sample at that note! Press a key...";

// The fundamental of the marked area, or of the whole sample, when there is
// one and it has a name.
std::optional<double> PitchOfRange(Sample& sample) {
  const int32_t begin = AreaMarked(sample) ? ClampIntoSample(sample, sample.AreaBegin) : 0;
  const int32_t end = AreaMarked(sample) ? ClampIntoSample(sample, sample.AreaEnd) : sample.EditLen;
  std::vector<uint8_t> bytes(size_t(std::max(end - begin, int32_t(0))));
  bytes.resize(size_t(CopyOutOfStore(sample, begin, int32_t(bytes.size()), bytes.data())));
  const std::optional<double> pitch = FundamentalFrequency(bytes, sample.Speed);
  if (!pitch || !NearestNoteTo(*pitch)) return std::nullopt;
  return pitch;
}

// "Pitch: 261.63 Hz, C-4 +0 cents  Press a key..."
std::string PitchText(double hz) {
  const NearestNote nearest = *NearestNoteTo(hz);
  char text[80];
  std::snprintf(text, sizeof text, "Pitch: %.2f Hz, %s %+d cents  Press a key...", hz,
                NoteName(nearest.note).c_str(), nearest.cents);
  return text;
}

void ShowUntilKey(Ui& ui, const char* text) {
  ShowMessage(ui, text);
  WaitEvent(ui);
}

}  // namespace

void ShowPitch(FileParts& files) {
  // The message waits for its key: a redraw cut short goes, or that wait
  // would finish it over the box.
  EnterDialog(files.ui);
  ShowMessage(files.ui, kPleaseWaitText);
  const std::optional<double> pitch = PitchOfRange(files.sample);
  ShowUntilKey(files.ui, pitch ? PitchText(*pitch).c_str() : kNoPitchText);
  RefreshScreen(files.ui, kRefreshWaveform);
}

void TuneToNote(FileParts& files) {
  const std::optional<std::string> typed = PromptText(files.ui, kTunePromptText);
  const std::optional<int> note = typed ? ParseNoteName(*typed) : std::nullopt;
  if (note) {
    ShowMessage(files.ui, kPleaseWaitText);
    const std::optional<double> pitch = PitchOfRange(files.sample);
    if (!pitch)
      ShowUntilKey(files.ui, kNoPitchText);
    else if (Stretch(files, *pitch / NoteFrequency(*note)) == ResampleOutcome::NoRoom)
      ShowUntilKey(files.ui, kNoRoomText);
  }
  RefreshScreen(files.ui, kRefreshWaveform);
}

}  // namespace wv
