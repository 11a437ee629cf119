#include "host/processes.h"

#include <signal.h>

#include <cerrno>

namespace wv {

// Signal 0 only asks: another user's process refuses it, but is there.
bool ProcessRunning(long pid) { return pid > 0 && (kill(pid_t(pid), 0) == 0 || errno == EPERM); }

}  // namespace wv
