#include "sound/sound_blaster.h"

#include <algorithm>

#include "document/page_runs.h"
#include "shell/editor.h"
#include "sound/play_commands.h"
#include "sound/playback_engine.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/status_panel.h"

namespace wv {

namespace {
// A card that does not answer within this many status reads is taken as
// ready, so a missing card cannot hang the editor.
constexpr int kDspPatience = 65536;
constexpr uint8_t kHighestTimeConstant = 255;
constexpr int kScopeLeft = 192, kScopeTop = 64, kScopeRight = 447;
constexpr uint8_t kScopePlanes = 0x0A;  // planes 1 and 3: colour 10 on black

void WaitForStatus(IoPorts& io, uint16_t port, bool bitSet) {
  for (int tries = 0; tries < kDspPatience && bool(io.In(port) & 0x80) != bitSet; ++tries) {
  }
}

void TogglePixel(Editor& ed, int x, int y) {
  XorVLine(ed.machine.video, int16_t(x), int16_t(y), int16_t(y), kScopePlanes);
}
}  // namespace

void DspWrite(Editor& ed, uint8_t value) {
  IoPorts& io = ed.machine.ports;
  WaitForStatus(io, kDspWrite, false);
  io.Out(kDspWrite, value);
}

uint8_t AdcRead(Editor& ed) {
  IoPorts& io = ed.machine.ports;
  DspWrite(ed, kDspDirectAdc);
  WaitForStatus(io, kDspReadStatus, true);
  return io.In(kDspReadData);
}

void SetTimeConstant(Editor& ed, uint16_t divisor) {
  const uint32_t rate = kTimerClockHz / (divisor ? divisor : 65536u);
  DspWrite(ed, kDspSetTimeConstant);
  // The card's constant is a byte; rates beyond 16 bits take its highest.
  DspWrite(ed, rate > 0xFFFF ? kHighestTimeConstant : uint8_t(256 - 1000000 / rate));
}

void SbSpeakerOn(Editor& ed) { DspWrite(ed, kDspSpeakerOn); }

void PrepareScope(Editor& ed) { ed.soundBlaster.scopeTrace.fill(kScopeTop); }

void PlotScopeInput(Editor& ed) {
  SoundBlasterState& sb = ed.soundBlaster;
  const uint8_t v = AdcRead(ed);
  const uint8_t y = uint8_t(kScopeTop + (v >> 2));
  ++sb.scopeColumn;
  const uint8_t yOld = sb.scopeTrace[sb.scopeColumn];
  sb.scopeTrace[sb.scopeColumn] = y;
  TogglePixel(ed, kScopeLeft + sb.scopeColumn, yOld);
  TogglePixel(ed, kScopeLeft + sb.scopeColumn, y);
}

void ShowScope(Editor& ed) {
  Machine& m = ed.machine;
  if (ed.mouse.present) m.mouse.HidePointer();
  DrawBox(ed.ui, 23, 7, 56, 16, true);
  DrawBox(ed.ui, 24, 8, 55, 15, false);
  m.graphics.SetColor(kLightGreen);
  m.graphics.MoveTo(kScopeLeft, kScopeTop);
  m.graphics.LineTo(kScopeRight, kScopeTop);
  // The scope writes no byte, but leaves the whole store as the sample.
  RecordOverwrite(ed.undo, 0, 0);
  FastReadByte(ed.sample, 0);
  InstallHandler(ed, HandlerScope);
  StartOutput(ed, ed.sample.store.mappedPage, 0, DivisorFor(ed.sample.Speed), uint16_t(ed.sample.EditLen),
              ed.play.Loop);
  while (!ed.engine.keyFlag) m.frontEnd.PollInput();
  ed.sample.EditLen = ed.sample.StoreCapacity;
  ed.sample.EditFree = 0;
  FinishStep(ed.undo);
  RemoveHandler(ed);
  while (m.keyboard.KeyWaiting()) WaitEvent(ed.ui);
  RefreshScreen(ed.ui, kRefreshWaveform);
  ed.sample.store.mappedPage = -1;
  if (ed.mouse.present) m.mouse.ShowPointer();
}

void Digitize(Editor& ed) {
  if (!RecordOverwrite(ed.undo, 0, ed.sample.StoreCapacity)) return;
  ed.sample.EditLen = ed.sample.StoreCapacity;
  ed.view.ViewBegin = 0;
  ed.view.ViewEnd = ed.sample.EditLen;
  RefreshScreen(ed.ui, kRefreshWaveform);
  FillSilence(ed.sample);
  SetMouseRange(ed.ui, true);
  FastReadByte(ed.sample, 0);
  const int32_t length = std::max(ed.sample.EditLen, int32_t(1));
  InstallHandler(ed, HandlerSbAdc);
  StartOutput(ed, ed.sample.store.mappedPage, 0, DivisorFor(ed.sample.Speed), length, ed.play.Loop);
  const RunProgress progress = FollowRun(ed, 0);
  RemoveHandler(ed);
  SbSpeakerOn(ed);
  // A run stopped before any position was seen has recorded nothing.
  ed.sample.EditLen = std::max(progress.last, int32_t(0));
  ed.view.ViewEnd = ed.sample.EditLen;
  ed.sample.EditFree = ed.sample.StoreCapacity - ed.view.ViewEnd;
  // An area that reaches past the recording would let cut and play work on
  // bytes beyond the sample.
  if (ed.sample.AreaEnd > ed.sample.EditLen) ed.sample.AreaBegin = ed.sample.AreaEnd = -1;
  FinishStep(ed.undo);
  EraseMarkers(ed, progress);
  SetMouseRange(ed.ui, false);
  while (ed.machine.keyboard.KeyWaiting()) WaitEvent(ed.ui);
  ed.sample.store.mappedPage = -1;
  RefreshScreen(ed.ui, kRefreshWaveform);
}

}  // namespace wv
