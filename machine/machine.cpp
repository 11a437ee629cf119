/*
 * Sets up the machine from its settings and puts the timer and the three sound devices on the I/O
 * bus, where port reads and writes find them.
 */
#include "machine/machine.h"

namespace wv {

Machine::Machine(FrontEnd& frontEnd, const MachineSettings& settings)
    : frontEnd(frontEnd),
      expandedMemory(settings.emsKilobytes, settings.emsFrame),
      timeBase(&frontEnd.Time()) {
  mouse.installed = settings.mousePresent;
  ports.Connect(ProgrammableTimer::kPorts, timer);
  ports.Connect(PcSpeaker::kPorts, sound.speaker);
  ports.Connect(SoundBlasterDsp::kPorts, sound.soundBlaster);
  ports.Connect(CovoxDac::kPorts, sound.covox);
}

}  // namespace wv
