#include "sound/playback_engine.h"

#include "document/sample_store.h"
#include "sound/player.h"
#include "sound/sound_blaster.h"

namespace wv {

namespace {

constexpr uint8_t kEndOfInterrupt = 0x20;
// Timer control words: the counter, how its divisor is written, the mode.
constexpr uint8_t kCounter0BothBytesMode3 = 0x36;
constexpr uint8_t kCounter2BothBytesMode0 = 0xB0;
constexpr uint8_t kCounter2LowByteMode0 = 0x90;
constexpr uint8_t kSpeakerGateAndData = 0x03;

void EndOfInterrupt(Player& player) {
  player.ui.machine.ports.Out(kInterruptControllerPort, kEndOfInterrupt);
}

template <int16_t kind>
void PlaybackHandler(Player& player) {
  PlaybackEngine& e = player.engine;
  IoPorts& io = player.ui.machine.ports;
  if (e.activeFlag) {
    if constexpr (kind == HandlerSbDac) DspWrite(player, kDspDirectDac);
    const uint8_t b = *CurrentByte(player);
    uint16_t n = 1;
    if constexpr (kind == HandlerCovox) io.Out(kPrinterDataPort, b);
    if constexpr (kind == HandlerSpeaker) {
      io.Out(kTimerCounter2Port, e.pulseTable[b]);
      n = e.stepWhole;
      const uint32_t sum = uint32_t(e.fractionAcc) + e.stepFraction;
      e.fractionAcc = uint16_t(sum);
      if (sum > 0xFFFF) ++n;
    }
    AdvancePosition(player, n);
    if constexpr (kind == HandlerSbDac) DspWrite(player, b);
  }
  EndOfInterrupt(player);
}

void DigitizerHandler(Player& player) {
  if (player.engine.activeFlag) {
    *CurrentByte(player) = AdcRead(player);
    AdvancePosition(player, 1);
  }
  EndOfInterrupt(player);
}

void ScopeHandler(Player& player) {
  PlotScopeInput(player);
  EndOfInterrupt(player);
}

std::function<void()> HandlerFor(Player& player, int16_t kind) {
  switch (kind) {
    case HandlerSpeaker:
      return [&player] { PlaybackHandler<HandlerSpeaker>(player); };
    case HandlerSbDac:
      return [&player] { PlaybackHandler<HandlerSbDac>(player); };
    case HandlerSbAdc:
      return [&player] { DigitizerHandler(player); };
    case HandlerScope:
      return [&player] { ScopeHandler(player); };
    default:
      return [&player] { PlaybackHandler<HandlerCovox>(player); };
  }
}

// A stop by the user is heard at once: whatever a front end has rendered
// ahead is dropped, the end of a run that ended by itself included.
void StopRun(Player& player) {
  if (player.engine.activeFlag || EndStillHeard(player)) player.ui.machine.timeBase->DropUnplayed();
  player.engine.activeFlag = 0;
  player.engine.passEndedAt.reset();
}

void KeyboardHook(Player& player) {
  PlaybackEngine& e = player.engine;
  if (!e.armedFlag) {
    StopRun(player);
    e.keyFlag = true;
  }
  e.armedFlag = 0;
  if (e.savedKeyboardVector) e.savedKeyboardVector();
}

void MouseStopRoutine(Player& player) {
  player.engine.armedFlag = 0;
  StopRun(player);
}

void RestartPass(Player& player) {
  PlaybackEngine& e = player.engine;
  e.backward = false;
  e.curPage = e.restartPage;
  e.curOffset = e.restartOffset;
  e.remaining = e.passLength;
  SelectPage(player.sample, e.curPage);
  if (e.mode != PlayLoop) {
    e.armedFlag = e.activeFlag = 0;
    e.passEndedAt = player.ui.machine.timer.Now();
  }
}

// The pass back starts at the region's last byte but one and counts down to
// its second, so what remains of it is also where it stands in the region.
void TurnBack(Player& player) {
  PlaybackEngine& e = player.engine;
  e.backward = true;
  e.remaining = e.passLength - 2;
  const int32_t at = int32_t(e.restartPage) * kPageBytes + e.restartOffset + e.remaining;
  e.curPage = PageOf(at);
  e.curOffset = uint16_t(at);
  SelectPage(player.sample, e.curPage);
}

// A step that stays inside the pass back never goes below the region's
// second byte, so never below the store's first page.
void MoveBackward(Player& player, uint16_t n) {
  PlaybackEngine& e = player.engine;
  e.remaining -= n;
  if (e.remaining <= 0) {
    RestartPass(player);
    return;
  }
  const int32_t offset = int32_t(e.curOffset) - n;
  e.curOffset = uint16_t(offset);
  if (offset < 0) SelectPage(player.sample, --e.curPage);
}

}  // namespace

uint8_t* CurrentByte(Player& player) {
  return player.sample.store.pages.base[uint8_t(player.engine.curPage)] + player.engine.curOffset;
}

void AdvancePosition(Player& player, uint16_t n) {
  PlaybackEngine& e = player.engine;
  if (e.backward) {
    MoveBackward(player, n);
    return;
  }
  const uint32_t offset = uint32_t(e.curOffset) + n;
  e.curOffset = uint16_t(offset);
  if (offset > 0xFFFF) SelectPage(player.sample, ++e.curPage);
  e.remaining -= n;
  if (e.remaining > 0) return;
  // A region of one or two bytes has none between its ends to go back over.
  if (e.pingPong && e.passLength > 2)
    TurnBack(player);
  else
    RestartPass(player);
}

void InstallHandler(Player& player, int16_t kind) {
  PlaybackEngine& e = player.engine;
  Machine& m = player.ui.machine;
  IoPorts& io = m.ports;
  e.sbTimeConstantFlag = 0;
  e.activeFlag = 0;
  e.savedTimerVector = m.timer.interrupt8;
  switch (kind) {
    case HandlerSpeaker:
      io.Out(kTimerControlPort, kCounter2BothBytesMode0);
      io.Out(kTimerCounter2Port, 1);
      io.Out(kTimerCounter2Port, 0);
      io.Out(kSystemControlPort, io.In(kSystemControlPort) | kSpeakerGateAndData);
      // From here on each pulse count is one byte.
      io.Out(kTimerControlPort, kCounter2LowByteMode0);
      break;
    case HandlerSbAdc:
      DspWrite(player, kDspSpeakerOff);
      e.sbTimeConstantFlag = 1;
      break;
    case HandlerScope:
      PrepareScope(player);
      DspWrite(player, kDspSpeakerOff);
      break;
    default:
      break;
  }
  e.installedKind = kind;
  m.timer.interrupt8 = HandlerFor(player, kind);
  e.savedKeyboardVector = m.keyboard.interruptHook;
  m.keyboard.interruptHook = [&player] { KeyboardHook(player); };
  m.mouse.SetUserRoutine(2, [&player] { MouseStopRoutine(player); });
  e.keyFlag = false;
}

void StartOutput(Player& player, int16_t page, uint16_t offset, uint16_t divisor, int32_t length,
                 int16_t mode, bool pingPong) {
  PlaybackEngine& e = player.engine;
  IoPorts& io = player.ui.machine.ports;
  e.mode = mode;
  e.pingPong = pingPong && mode != PlayOnce;
  e.backward = false;
  e.remaining = e.passLength = length;
  e.restartPage = page;
  e.restartOffset = offset;
  e.curPage = page;
  e.curOffset = offset;
  e.passEndedAt.reset();
  if (mode == PlayLoopTest) {
    e.mode = PlayLoop;
    // The end of the region, then the region from its start; a lead-in
    // that would begin before the sample begins at offset 0.
    const int32_t end = int32_t(page) * 65536 + offset + length;
    const int32_t from = end > kLoopTestLeadIn ? end - kLoopTestLeadIn : 0;
    e.curPage = PageOf(from);
    e.curOffset = uint16_t(from);
    e.remaining = end - from;
  }
  SelectPage(player.sample, e.curPage);
  e.activeFlag = 1;
  e.armedFlag = 1;
  io.Out(kTimerControlPort, kCounter0BothBytesMode3);
  io.Out(kTimerCounter0Port, uint8_t(divisor));
  io.Out(kTimerCounter0Port, uint8_t(divisor >> 8));
  io.Out(kTimerControlPort, kCounter2LowByteMode0);
  if (e.sbTimeConstantFlag) SetTimeConstant(player, divisor);
}

int32_t PlayPosition(Player& player) {
  player.ui.machine.frontEnd.PollInput();
  const PlaybackEngine& e = player.engine;
  if (!e.activeFlag) return -1;
  const int32_t position = e.backward ? e.remaining : e.passLength - e.remaining;
  // A loop test's lead-in can begin before the region; its byte just before
  // the region must not read as "stopped".
  return position == -1 ? -2 : position;
}

bool EndStillHeard(const Player& player) {
  const std::optional<uint64_t> end = player.engine.passEndedAt;
  return end && player.ui.machine.timeBase->HeardAt() < *end;
}

void RemoveHandler(Player& player) {
  PlaybackEngine& e = player.engine;
  Machine& m = player.ui.machine;
  m.timer.interrupt8 = e.savedTimerVector;
  m.keyboard.interruptHook = e.savedKeyboardVector;
  e.savedTimerVector = nullptr;
  e.savedKeyboardVector = nullptr;
  m.ports.Out(kTimerControlPort, kCounter0BothBytesMode3);
  m.ports.Out(kTimerCounter0Port, 0);  // divisor 65536, the standard rate
  m.ports.Out(kTimerCounter0Port, 0);
  e.activeFlag = 0;
  m.mouse.SetUserRoutine(0, nullptr);
}

}  // namespace wv
