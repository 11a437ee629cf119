// Other processes on this machine, as far as files of their own need them.
#pragma once

namespace wv {

// Whether a process of that id runs, this user's or another's.
bool ProcessRunning(long pid);

}  // namespace wv
