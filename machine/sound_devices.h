// The machine's sound hardware: the Covox on the printer port, the PC
// speaker and the Sound Blaster's DSP, each answering its own ports, and the
// mix of their levels rendered for a sound card or a file.
#pragma once
#include <cstdint>

#include "host/device_log.h"
#include "machine/audio_renderer.h"
#include "machine/covox_dac.h"
#include "machine/pc_speaker.h"
#include "machine/sound_blaster_dsp.h"
#include "machine/timer.h"

namespace wv {

class SoundDevices {
 public:
  explicit SoundDevices(ProgrammableTimer& timer)
      : covox(timer, renderer), speaker(timer, renderer), soundBlaster(timer, renderer) {}

  // Every device hands `log` the bytes a sound handler gives it.
  void LogTo(DeviceLog& log);

  // Brings the rendered sound up to the emulated moment `periods`.
  void RenderUntil(uint64_t periods);
  // Renders from `periods` on, the levels held, until the sound has died
  // away (a second at most): the tail a run leaves.
  void RenderTail(uint64_t periods);

  AudioRenderer renderer;
  CovoxDac covox;
  PcSpeaker speaker;
  SoundBlasterDsp soundBlaster;
};

}  // namespace wv
