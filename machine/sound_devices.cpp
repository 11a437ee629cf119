#include "machine/sound_devices.h"

namespace wv {

void SoundDevices::LogTo(DeviceLog& log) {
  covox.LogTo(log);
  speaker.LogTo(log);
  soundBlaster.LogTo(log);
}

void SoundDevices::RenderUntil(uint64_t periods) {
  // The rise has to be in the mix before the renderer passes its moment.
  speaker.RiseBy(periods);
  renderer.RenderUntil(periods);
}

void SoundDevices::RenderTail(uint64_t periods) {
  // Steps of a hundredth of a second, so rendering stops soon after the sound settles.
  constexpr uint64_t kStep = kTimerClockHz / 100, kLongest = kTimerClockHz;
  RenderUntil(periods);
  for (uint64_t end = periods + kLongest; renderer.IsOpen() && !renderer.Settled() && periods < end;)
    RenderUntil(periods += kStep);
}

}  // namespace wv
