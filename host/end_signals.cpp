#include "host/end_signals.h"

#include <signal.h>

#include <csignal>

#include "host/front_end.h"

namespace wv {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGPWR};
// The run did not end as it meant to: the status says so, as a shell
// reports a process the signal killed.
constexpr int kSignalStatusBase = 128;

volatile std::sig_atomic_t caughtSignal = 0;

void NoteSignal(int signal) { caughtSignal = signal; }

}  // namespace

void CatchEndSignals() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  // A read or write under way goes on; the run ends after it.
  action.sa_flags = SA_RESTART;
  for (const int signal : kEndSignals) {
    struct sigaction was {};
    if (sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

void EndRunOnSignal() {
  if (const int signal = caughtSignal) throw ShutDownRequest{kSignalStatusBase + signal};
}

}  // namespace wv
