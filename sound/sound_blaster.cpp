#include "sound/sound_blaster.h"

#include <algorithm>

#include "document/page_runs.h"
#include "sound/play_commands.h"
#include "sound/playback_engine.h"
#include "sound/player.h"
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

void TogglePixel(Player& player, int x, int y) {
  XorVLine(player.ui.machine.video, int16_t(x), int16_t(y), int16_t(y), kScopePlanes);
}
}  // namespace

void DspWrite(Player& player, uint8_t value) {
  IoPorts& io = player.ui.machine.ports;
  WaitForStatus(io, kDspWrite, false);
  io.Out(kDspWrite, value);
}

uint8_t AdcRead(Player& player) {
  IoPorts& io = player.ui.machine.ports;
  DspWrite(player, kDspDirectAdc);
  WaitForStatus(io, kDspReadStatus, true);
  return io.In(kDspReadData);
}

void SetTimeConstant(Player& player, uint16_t divisor) {
  const uint32_t rate = kTimerClockHz / (divisor ? divisor : 65536u);
  DspWrite(player, kDspSetTimeConstant);
  // The card's constant is a byte; rates beyond 16 bits take its highest.
  DspWrite(player, rate > 0xFFFF ? kHighestTimeConstant : uint8_t(256 - 1000000 / rate));
}

void SbSpeakerOn(Player& player) { DspWrite(player, kDspSpeakerOn); }

void PrepareScope(Player& player) { player.soundBlaster.scopeTrace.fill(kScopeTop); }

void PlotScopeInput(Player& player) {
  SoundBlasterState& sb = player.soundBlaster;
  const uint8_t v = AdcRead(player);
  const uint8_t y = uint8_t(kScopeTop + (v >> 2));
  ++sb.scopeColumn;
  const uint8_t yOld = sb.scopeTrace[sb.scopeColumn];
  sb.scopeTrace[sb.scopeColumn] = y;
  TogglePixel(player, kScopeLeft + sb.scopeColumn, yOld);
  TogglePixel(player, kScopeLeft + sb.scopeColumn, y);
}

void ShowScope(Player& player) {
  Machine& m = player.ui.machine;
  if (player.ui.mouse.present) m.mouse.HidePointer();
  DrawBox(player.ui, 23, 7, 56, 16, true);
  DrawBox(player.ui, 24, 8, 55, 15, false);
  m.graphics.SetColor(kLightGreen);
  m.graphics.MoveTo(kScopeLeft, kScopeTop);
  m.graphics.LineTo(kScopeRight, kScopeTop);
  // The scope writes no byte, but leaves the whole store as the sample.
  SampleChange change(player.undo);
  change.Overwrite(0, 0);
  FastReadByte(player.sample, 0);
  InstallHandler(player, HandlerScope);
  StartOutput(player, player.sample.store.mappedPage, 0, DivisorFor(player.sample.Speed),
              uint16_t(player.sample.EditLen), player.play.Loop);
  while (!player.engine.keyFlag) m.frontEnd.PollInput();
  SetLength(player.sample, player.sample.StoreCapacity);
  change.Finish();
  RemoveHandler(player);
  while (m.keyboard.KeyWaiting()) WaitEvent(player.ui);
  RefreshScreen(player.ui, kRefreshWaveform);
  player.sample.store.mappedPage = -1;
  if (player.ui.mouse.present) m.mouse.ShowPointer();
}

void Digitize(Player& player) {
  SampleChange change(player.undo);
  if (!change.Overwrite(0, player.sample.StoreCapacity)) return;
  player.sample.EditLen = player.sample.StoreCapacity;
  player.ui.view.ViewBegin = 0;
  player.ui.view.ViewEnd = player.sample.EditLen;
  RefreshScreen(player.ui, kRefreshWaveform);
  FillSilence(player.sample);
  SetMouseRange(player.ui, true);
  FastReadByte(player.sample, 0);
  const int32_t length = std::max(player.sample.EditLen, int32_t(1));
  InstallHandler(player, HandlerSbAdc);
  StartOutput(player, player.sample.store.mappedPage, 0, DivisorFor(player.sample.Speed), length,
              player.play.Loop);
  const RunProgress progress = FollowRun(player, 0);
  RemoveHandler(player);
  SbSpeakerOn(player);
  // A run stopped before any position was seen has recorded nothing.
  SetLength(player.sample, std::max(progress.last, int32_t(0)));
  player.ui.view.ViewEnd = player.sample.EditLen;
  // An area that reaches past the recording would let cut and play work on
  // bytes beyond the sample.
  if (player.sample.AreaEnd > player.sample.EditLen) player.sample.AreaBegin = player.sample.AreaEnd = -1;
  change.Finish();
  EraseMarkers(player, progress);
  SetMouseRange(player.ui, false);
  while (player.ui.machine.keyboard.KeyWaiting()) WaitEvent(player.ui);
  player.sample.store.mappedPage = -1;
  RefreshScreen(player.ui, kRefreshWaveform);
}

}  // namespace wv
