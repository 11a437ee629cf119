#include "sound/play_commands.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "shell/editor.h"
#include "sound/playback_engine.h"
#include "store/page_runs.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/status_panel.h"
#include "ui/waveform_view.h"

namespace wv {

namespace {
constexpr uint8_t kMarkerPlanes = 0x0E;

struct SpeedKey {
  CommandCode code;
  int32_t step;    // added to Speed
  uint16_t bound;  // Speed must lie below it (step > 0) or above it
};
constexpr SpeedKey kSpeedKeys[] = {
    {'+', 1000, 60000}, {'-', -1000, 1000}, {'>', 100, 60000}, {'<', -100, 120}};
}  // namespace

int16_t OutputHandlerKind(OutputDeviceCode outputDevice) {
  switch (outputDevice) {
    case kDeviceCovox:
      return HandlerCovox;
    case kDeviceSoundBlaster:
      return HandlerSbDac;
    default:
      return HandlerSpeaker;
  }
}

void DrawMarker(Editor& ed, int32_t p) {
  if (p == -1) return;
  const int32_t x = ColumnOf(ed, p);
  if (x >= 0 && x < kScreenWidth)
    XorVLine(ed.machine.video, int16_t(x), kWaveformTop, kWaveformBottom, kMarkerPlanes);
}

namespace {
// Where the run was at the moment of the sound now heard: a front end whose
// card plays behind the emulated time shows the marker where the ear is.
class HeardPosition {
 public:
  void Add(uint64_t moment, int32_t position) { seen.push_back({moment, position}); }
  int32_t At(uint64_t moment) {
    while (seen.size() > 1 && seen[1].moment <= moment) seen.pop_front();
    const Seen& a = seen.front();
    if (seen.size() == 1 || moment <= a.moment) return a.position;
    const Seen& b = seen[1];
    if (b.position < a.position) return a.position;  // a pass began in between
    return a.position + int32_t(int64_t(b.position - a.position) * int64_t(moment - a.moment) /
                                int64_t(b.moment - a.moment));
  }

 private:
  struct Seen {
    uint64_t moment;
    int32_t position;
  };
  std::deque<Seen> seen;
};
}  // namespace

RunProgress FollowRun(Editor& ed, int32_t start) {
  RunProgress r;
  HeardPosition heard;
  TimeBase& time = *ed.machine.timeBase;
  const PlaybackEngine& e = ed.engine;
  const bool drawn = ed.OutputDevice != kDeviceSpeakerQuiet;
  const auto show = [&] {
    const int32_t p = heard.At(time.HeardAt());
    if (p == r.newest) return;
    DrawMarker(ed, r.older);
    r.older = r.newest;
    r.newest = p;
    DrawMarker(ed, p);
  };
  // Where the run starts, for a card that has not played any of it yet.
  heard.Add(ed.machine.timer.Now(), start + e.passLength - e.remaining);
  for (int32_t q; (q = PlayPosition(ed)) != -1;) {
    r.last = start + q;
    if (!drawn) continue;
    heard.Add(ed.machine.timer.Now(), r.last);
    show();
  }
  if (!drawn || !EndStillHeard(ed)) return r;
  // The card still plays the run's last stretch: the marker goes on to its end.
  heard.Add(*e.passEndedAt, start + e.passLength);
  time.WakeWhenHeard(*e.passEndedAt);
  while (EndStillHeard(ed)) {
    ed.machine.frontEnd.PollInput();
    show();
  }
  time.WakeWhenHeard(std::nullopt);
  return r;
}

void EraseMarkers(Editor& ed, const RunProgress& progress) {
  DrawMarker(ed, progress.newest);
  DrawMarker(ed, progress.older);
}

void PlayCommand(Editor& ed, CommandCode code) {
  int32_t start = 0, end = ed.EditLen;
  if (code == ' ') {
    start = ed.ViewBegin, end = ed.ViewEnd;
  } else if (code == 'a' || code == 'e') {
    if (!AreaMarked(ed)) return;
    start = ed.AreaBegin, end = ed.AreaEnd;
    if (code == 'e') ed.Loop = PlayLoopTest;
  }
  // A view that a cut-short redraw left reaching past the store (the views
  // around the area's ends allow 300 bytes beyond the sample) plays no
  // further than the store goes.
  start = std::clamp(start, int32_t(0), ed.StoreCapacity);
  end = std::clamp(end, start, ed.StoreCapacity);
  PlaybackEngine& e = ed.engine;
  // Speed comes back however the run ends: a shutdown in the middle of it
  // keeps the sample at its own.
  struct SpeedBack {
    Editor& ed;
    const uint16_t speed;
    ~SpeedBack() { ed.Speed = speed; }
  } speedBack{ed, ed.Speed};
  const uint16_t savedSpeed = speedBack.speed;
  SetMouseRange(ed, true);
  const int16_t kind = OutputHandlerKind(ed.OutputDevice);
  if (kind == HandlerSpeaker) {
    ed.Speed = kSpeakerSpeed;
    e.stepWhole = uint16_t(savedSpeed / kSpeakerSpeed);
    e.stepFraction = uint16_t(uint32_t(savedSpeed) * 65536 / kSpeakerSpeed);
  }
  InstallHandler(ed, kind);
  FastReadByte(ed, start);
  const int32_t length = std::max(end - start, int32_t(1));
  StartOutput(ed, ed.store.mappedPage, uint16_t(start), DivisorFor(ed.Speed), length, ed.Loop);
  if (ed.Loop == PlayLoopTest) ed.Loop = PlayLoop;
  const RunProgress progress = FollowRun(ed, start);
  RemoveHandler(ed);
  EraseMarkers(ed, progress);
  SetMouseRange(ed, false);
  while (ed.machine.keyboard.KeyWaiting()) WaitEvent(ed);
  ed.store.mappedPage = -1;
}

void ChangeSpeed(Editor& ed, CommandCode code) {
  for (const SpeedKey& k : kSpeedKeys) {
    if (k.code != code) continue;
    const bool allowed = k.step > 0 ? ed.Speed < k.bound : ed.Speed > k.bound;
    if (allowed) ed.Speed = uint16_t(ed.Speed + k.step);
  }
}

void ToggleLoop(Editor& ed) {
  ed.Loop ^= 1;
  RefreshScreen(ed, kRefreshFields);
}

void TogglePlayMode(Editor& ed) {
  ed.OutputDevice =
      ed.OutputDevice >= kDeviceSoundBlaster ? kDeviceCovox : OutputDeviceCode(ed.OutputDevice + 1);
  RefreshScreen(ed, kRefreshFields);
}

}  // namespace wv
