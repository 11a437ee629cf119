#include "sound/play_commands.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "document/page_runs.h"
#include "sound/playback_engine.h"
#include "sound/player.h"
#include "ui/input.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/status_panel.h"
#include "ui/waveform_view.h"

namespace wv {

namespace {
constexpr uint8_t kMarkerPlanes = 0x0E;
constexpr const char* kPingPongLoopText = "Loop: ping-pong";
constexpr const char* kForwardLoopText = "Loop: forward";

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

void DrawMarker(Player& player, int32_t p) {
  if (p == -1) return;
  const int32_t x = ColumnOf(player.ui, p);
  if (x >= 0 && x < kScreenWidth)
    XorVLine(player.ui.machine.video, int16_t(x), kWaveformTop, kWaveformBottom, kMarkerPlanes);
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

RunProgress FollowRun(Player& player, int32_t start) {
  RunProgress r;
  HeardPosition heard;
  TimeBase& time = *player.ui.machine.timeBase;
  const PlaybackEngine& e = player.engine;
  const bool drawn = player.play.OutputDevice != kDeviceSpeakerQuiet;
  const auto show = [&] {
    const int32_t p = heard.At(time.HeardAt());
    if (p == r.newest) return;
    DrawMarker(player, r.older);
    r.older = r.newest;
    r.newest = p;
    DrawMarker(player, p);
  };
  // Where the run starts, for a card that has not played any of it yet.
  heard.Add(player.ui.machine.timer.Now(), start + e.passLength - e.remaining);
  for (int32_t q; (q = PlayPosition(player)) != -1;) {
    r.last = start + q;
    if (!drawn) continue;
    heard.Add(player.ui.machine.timer.Now(), r.last);
    show();
  }
  if (!drawn || !EndStillHeard(player)) return r;
  // The card still plays the run's last stretch: the marker goes on to its end.
  heard.Add(*e.passEndedAt, start + e.passLength);
  time.WakeWhenHeard(*e.passEndedAt);
  while (EndStillHeard(player)) {
    player.ui.machine.frontEnd.PollInput();
    show();
  }
  time.WakeWhenHeard(std::nullopt);
  return r;
}

void EraseMarkers(Player& player, const RunProgress& progress) {
  DrawMarker(player, progress.newest);
  DrawMarker(player, progress.older);
}

void PlayCommand(Player& player, CommandCode code) {
  int32_t start = 0, end = player.sample.EditLen;
  if (code == ' ') {
    start = player.ui.view.ViewBegin, end = player.ui.view.ViewEnd;
  } else if (code == 'a' || code == 'e') {
    if (!AreaMarked(player.sample)) return;
    start = player.sample.AreaBegin, end = player.sample.AreaEnd;
    if (code == 'e') player.play.Loop = PlayLoopTest;
  }
  // A view that a cut-short redraw left reaching past the store (the views
  // around the area's ends allow 300 bytes beyond the sample) plays no
  // further than the store goes.
  start = std::clamp(start, int32_t(0), player.sample.StoreCapacity);
  end = std::clamp(end, start, player.sample.StoreCapacity);
  PlaybackEngine& e = player.engine;
  // Speed comes back however the run ends: a shutdown in the middle of it
  // keeps the sample at its own.
  struct SpeedBack {
    Player& player;
    const uint16_t speed;
    ~SpeedBack() { player.sample.Speed = speed; }
  } speedBack{player, player.sample.Speed};
  const uint16_t savedSpeed = speedBack.speed;
  SetMouseRange(player.ui, true);
  const int16_t kind = OutputHandlerKind(player.play.OutputDevice);
  if (kind == HandlerSpeaker) {
    player.sample.Speed = kSpeakerSpeed;
    e.stepWhole = uint16_t(savedSpeed / kSpeakerSpeed);
    e.stepFraction = uint16_t(uint32_t(savedSpeed) * 65536 / kSpeakerSpeed);
  }
  InstallHandler(player, kind);
  FastReadByte(player.sample, start);
  const int32_t length = std::max(end - start, int32_t(1));
  // The area loops as its type says; the view and the whole sample always
  // loop forward.
  const bool pingPong = (code == 'a' || code == 'e') && player.sample.loopType == LoopType::PingPong;
  StartOutput(player, player.sample.store.mappedPage, uint16_t(start), DivisorFor(player.sample.Speed),
              length, player.play.Loop, pingPong);
  if (player.play.Loop == PlayLoopTest) player.play.Loop = PlayLoop;
  const RunProgress progress = FollowRun(player, start);
  RemoveHandler(player);
  EraseMarkers(player, progress);
  SetMouseRange(player.ui, false);
  while (player.ui.machine.keyboard.KeyWaiting()) WaitEvent(player.ui);
  player.sample.store.mappedPage = -1;
}

void ChangeSpeed(Player& player, CommandCode code) {
  for (const SpeedKey& k : kSpeedKeys) {
    if (k.code != code) continue;
    const bool allowed = k.step > 0 ? player.sample.Speed < k.bound : player.sample.Speed > k.bound;
    if (allowed) player.sample.Speed = uint16_t(player.sample.Speed + k.step);
  }
}

void ToggleLoop(Player& player) {
  player.play.Loop ^= 1;
  RefreshScreen(player.ui, kRefreshFields);
}

// The redraw first takes away a message a previous press left, which may be
// wider; this one then stays until the next event.
void ToggleLoopType(Player& player) {
  Sample& sample = player.sample;
  const bool pingPong = sample.loopType != LoopType::PingPong;
  sample.loopType = pingPong ? LoopType::PingPong : LoopType::Forward;
  RefreshScreen(player.ui, kRefreshWaveform);
  ShowMessage(player.ui, pingPong ? kPingPongLoopText : kForwardLoopText);
}

void TogglePlayMode(Player& player) {
  player.play.OutputDevice = player.play.OutputDevice >= kDeviceSoundBlaster
                                 ? kDeviceCovox
                                 : OutputDeviceCode(player.play.OutputDevice + 1);
  RefreshScreen(player.ui, kRefreshFields);
}

}  // namespace wv
