#include "sound/playback_engine.h"

#include "shell/editor.h"
#include "sound/sound_blaster.h"
#include "store/sample_store.h"

namespace wv {

namespace {

constexpr uint8_t kEndOfInterrupt = 0x20;
// Timer control words: the counter, how its divisor is written, the mode.
constexpr uint8_t kCounter0BothBytesMode3 = 0x36;
constexpr uint8_t kCounter2BothBytesMode0 = 0xB0;
constexpr uint8_t kCounter2LowByteMode0 = 0x90;
constexpr uint8_t kSpeakerGateAndData = 0x03;

void EndOfInterrupt(Editor& ed) { ed.machine.ports.Out(kInterruptControllerPort, kEndOfInterrupt); }

template <int16_t kind>
void PlaybackHandler(Editor& ed) {
  PlaybackEngine& e = ed.engine;
  IoPorts& io = ed.machine.ports;
  if (e.activeFlag) {
    if constexpr (kind == HandlerSbDac) DspWrite(ed, kDspDirectDac);
    const uint8_t b = *CurrentByte(ed);
    uint16_t n = 1;
    if constexpr (kind == HandlerCovox) io.Out(kPrinterDataPort, b);
    if constexpr (kind == HandlerSpeaker) {
      io.Out(kTimerCounter2Port, e.pulseTable[b]);
      n = e.stepWhole;
      const uint32_t sum = uint32_t(e.fractionAcc) + e.stepFraction;
      e.fractionAcc = uint16_t(sum);
      if (sum > 0xFFFF) ++n;
    }
    AdvancePosition(ed, n);
    if constexpr (kind == HandlerSbDac) DspWrite(ed, b);
  }
  EndOfInterrupt(ed);
}

void DigitizerHandler(Editor& ed) {
  if (ed.engine.activeFlag) {
    *CurrentByte(ed) = AdcRead(ed);
    AdvancePosition(ed, 1);
  }
  EndOfInterrupt(ed);
}

void ScopeHandler(Editor& ed) {
  PlotScopeInput(ed);
  EndOfInterrupt(ed);
}

std::function<void()> HandlerFor(Editor& ed, int16_t kind) {
  switch (kind) {
    case HandlerSpeaker:
      return [&ed] { PlaybackHandler<HandlerSpeaker>(ed); };
    case HandlerSbDac:
      return [&ed] { PlaybackHandler<HandlerSbDac>(ed); };
    case HandlerSbAdc:
      return [&ed] { DigitizerHandler(ed); };
    case HandlerScope:
      return [&ed] { ScopeHandler(ed); };
    default:
      return [&ed] { PlaybackHandler<HandlerCovox>(ed); };
  }
}

// A stop by the user is heard at once: whatever a front end has rendered
// ahead is dropped, the end of a run that ended by itself included.
void StopRun(Editor& ed) {
  if (ed.engine.activeFlag || EndStillHeard(ed)) ed.machine.timeBase->DropUnplayed();
  ed.engine.activeFlag = 0;
  ed.engine.passEndedAt.reset();
}

void KeyboardHook(Editor& ed) {
  PlaybackEngine& e = ed.engine;
  if (!e.armedFlag) {
    StopRun(ed);
    e.keyFlag = true;
  }
  e.armedFlag = 0;
  if (e.savedKeyboardVector) e.savedKeyboardVector();
}

void MouseStopRoutine(Editor& ed) {
  ed.engine.armedFlag = 0;
  StopRun(ed);
}

}  // namespace

uint8_t* CurrentByte(Editor& ed) {
  return ed.store.pages.base[uint8_t(ed.engine.curPage)] + ed.engine.curOffset;
}

void AdvancePosition(Editor& ed, uint16_t n) {
  PlaybackEngine& e = ed.engine;
  const uint32_t offset = uint32_t(e.curOffset) + n;
  e.curOffset = uint16_t(offset);
  if (offset > 0xFFFF) SelectPage(ed, ++e.curPage);
  e.remaining -= n;
  if (e.remaining > 0) return;
  e.curPage = e.restartPage;
  e.curOffset = e.restartOffset;
  e.remaining = e.passLength;
  SelectPage(ed, e.curPage);
  if (e.mode != PlayLoop) {
    e.armedFlag = e.activeFlag = 0;
    e.passEndedAt = ed.machine.timer.Now();
  }
}

void InstallHandler(Editor& ed, int16_t kind) {
  PlaybackEngine& e = ed.engine;
  Machine& m = ed.machine;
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
      DspWrite(ed, kDspSpeakerOff);
      e.sbTimeConstantFlag = 1;
      break;
    case HandlerScope:
      PrepareScope(ed);
      DspWrite(ed, kDspSpeakerOff);
      break;
    default:
      break;
  }
  e.installedKind = kind;
  m.timer.interrupt8 = HandlerFor(ed, kind);
  e.savedKeyboardVector = m.keyboard.interruptHook;
  m.keyboard.interruptHook = [&ed] { KeyboardHook(ed); };
  m.mouse.SetUserRoutine(2, [&ed] { MouseStopRoutine(ed); });
  e.keyFlag = false;
}

void StartOutput(Editor& ed, int16_t page, uint16_t offset, uint16_t divisor, int32_t length, int16_t mode) {
  PlaybackEngine& e = ed.engine;
  IoPorts& io = ed.machine.ports;
  e.mode = mode;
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
  SelectPage(ed, e.curPage);
  e.activeFlag = 1;
  e.armedFlag = 1;
  io.Out(kTimerControlPort, kCounter0BothBytesMode3);
  io.Out(kTimerCounter0Port, uint8_t(divisor));
  io.Out(kTimerCounter0Port, uint8_t(divisor >> 8));
  io.Out(kTimerControlPort, kCounter2LowByteMode0);
  if (e.sbTimeConstantFlag) SetTimeConstant(ed, divisor);
}

int32_t PlayPosition(Editor& ed) {
  ed.machine.frontEnd.PollInput();
  const PlaybackEngine& e = ed.engine;
  if (!e.activeFlag) return -1;
  const int32_t position = e.passLength - e.remaining;
  // A loop test's lead-in can begin before the region; its byte just before
  // the region must not read as "stopped".
  return position == -1 ? -2 : position;
}

bool EndStillHeard(const Editor& ed) {
  const std::optional<uint64_t> end = ed.engine.passEndedAt;
  return end && ed.machine.timeBase->HeardAt() < *end;
}

void RemoveHandler(Editor& ed) {
  PlaybackEngine& e = ed.engine;
  Machine& m = ed.machine;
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
