#include "frontends/headless/end_signals.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace wv {

namespace {

volatile std::sig_atomic_t caughtSignal = 0;

void NoteSignal(int signal) { caughtSignal = signal; }

}  // namespace

void CatchEndSignals() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  // A read or write under way goes on; the run ends after it.
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    // One ignored from the start (nohup, a shell's background job) stays so.
    struct sigaction was {};
    if (sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

int CaughtEndSignal() { return caughtSignal; }

}  // namespace wv
