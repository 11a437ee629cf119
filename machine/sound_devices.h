// Stand-ins for the sound hardware: the Covox DAC on the first printer
// port's data register (378h), the PC speaker behind timer channel 2 and
// port 61h, and the Sound Blaster DSP at base 220h in direct mode (DAC,
// ADC, speaker switch, time constant). Each turns what is written into a
// level over emulated time for the renderer.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>

#include "machine/audio_renderer.h"
#include "machine/timer.h"

namespace wv {

constexpr const char* kNoInputWarning = "wv: no sound input; the Sound Blaster hears silence\n";

class SoundDevices {
 public:
  explicit SoundDevices(ProgrammableTimer& timer);
  SoundDevices(const SoundDevices&) = delete;
  SoundDevices& operator=(const SoundDevices&) = delete;

  void WritePrinterData(uint8_t value);  // port 378h

  // DSP ports: 22Ch write command or data (reading it: bit 7 busy), 22Eh
  // read status (bit 7: a byte waits at 22Ah), 22Ah read data.
  uint8_t ReadDspWriteStatus() const { return 0; }  // never busy
  void WriteDsp(uint8_t value);
  uint8_t ReadDspReadStatus() const { return dataWaiting ? 0x80 : 0; }
  uint8_t ReadDspData();
  bool SbSpeakerIsOn() const { return sbSpeaker; }
  uint8_t SbTimeConstant() const { return timeConstant; }

  // Brings the rendered sound up to the emulated moment `periods`.
  void RenderUntil(uint64_t periods);
  // Renders from `periods` on, the levels held, until the sound has died
  // away (a second at most): the tail a run leaves.
  void RenderTail(uint64_t periods);

  AudioRenderer renderer;
  // The Sound Blaster's input: one unsigned 8-bit sample for a read at the
  // given moment. Without one it hears silence, and says so once.
  std::function<uint8_t(uint64_t periods)> input;
  // Told when the card's speaker is switched off, as the digitizer and the
  // scope do before they listen: a microphone opened then has sound by the
  // first read.
  std::function<void()> listening;
  // Every byte a sound handler hands to a device: the sample byte for the
  // two DACs, the pulse count for the PC speaker.
  std::function<void(uint8_t)> deviceLog;
  // Set by a front end that renders ahead of its sound card: drops what the
  // card has not played yet, so a run the user stops falls silent at once.
  std::function<void()> dropUnplayed;
  void DropUnplayed() {
    if (dropUnplayed) dropUnplayed();
  }
  // Set by a front end whose card plays behind the emulated time: the
  // emulated moment of the sound being heard now.
  std::function<uint64_t()> heardAt;
  uint64_t HeardAt() const { return heardAt ? heardAt() : timer.Now(); }
  // An emulated moment the editor waits to hear (0 for none): such a front
  // end wakes from its poll as the card plays it.
  uint64_t wakeWhenHeard = 0;

 private:
  static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
  enum class DspExpects { Command, DacByte, TimeConstant };

  void SpeakerLoad(uint32_t count, bool lowByteOnly);
  void SpeakerSwitched();
  // Applies channel 2's rise when it falls due by `periods`.
  void SpeakerRiseBy(uint64_t periods);
  float SpeakerLevel() const;
  void SbLevel();

  ProgrammableTimer& timer;
  bool channel2High = true;
  uint64_t channel2RisesAt = kNever;

  DspExpects expects = DspExpects::Command;
  bool sbSpeaker = false;
  bool dataWaiting = false;
  bool warnedNoInput = false;
  uint8_t dac = 128, data = 128, timeConstant = 0;
};

}  // namespace wv
