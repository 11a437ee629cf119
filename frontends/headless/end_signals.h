// A terminate, hang-up or interrupt signal ends a scripted run as its end does:
// through the editor's shutdown, so unsaved work is kept. The handler only
// notes the signal; the front end ends the run at its next wait or poll.
#pragma once

namespace wv {

// For the whole process: SIGTERM, SIGHUP and SIGINT are noted, not fatal.
void CatchEndSignals();
// The end signal that came, or 0.
int CaughtEndSignal();

}  // namespace wv
