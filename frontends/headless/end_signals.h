// A terminate or hang-up signal ends a scripted run the way its end does:
// through the editor's shutdown, so unsaved work is kept. The handler only
// notes the signal; the front end ends the run at its next wait or poll.
#pragma once

namespace wv {

// For the whole process: SIGTERM and SIGHUP are noted, not fatal.
void CatchEndSignals();
// The end signal that came, or 0.
int CaughtEndSignal();

}  // namespace wv
