// The signals that ask the program to end (a terminate, a hang-up, an
// interrupt, a quit from the terminal, the user's own signals, an alarm, the
// processor-time limit, a power failure) end a run as its end does: through
// the editor's shutdown, so unsaved work is kept. The handler only notes the
// signal; the front end ends the run at its next wait or poll.
#pragma once

namespace wv {

// For the whole process: the end signals are noted, not fatal. One ignored
// from the start (nohup, a shell's background job) stays ignored.
void CatchEndSignals();
// Ends the run (ShutDownRequest) when an end signal came, with the status a
// shell gives a process the signal killed: 128 + its number.
void EndRunOnSignal();

}  // namespace wv
