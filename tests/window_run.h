// The real program as a child that a test can signal, and in a window on a
// private X server.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/private_display.h"
#include "tests/run_wv.h"
#include "tests/window_close.h"

namespace wv::testing {

// Runs build/wv as a child in directory, with the environment changed:
// "NAME=value" sets, "NAME" alone removes; its standard input is /dev/null,
// or the descriptor given.
inline pid_t StartWv(const ScratchDirectory& directory, const std::vector<std::string>& environment,
                     const std::vector<std::string>& arguments, int standardInput = -1) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(directory.Path().c_str()) != 0) _exit(126);
  for (const std::string& e : environment) {
    const size_t equals = e.find('=');
    if (equals == std::string::npos)
      unsetenv(e.c_str());
    else
      setenv(e.substr(0, equals).c_str(), e.substr(equals + 1).c_str(), 1);
  }
  const int out = open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int in = standardInput >= 0 ? standardInput : open("/dev/null", O_RDONLY);
  dup2(out, 1), dup2(err, 2), dup2(in, 0);
  std::vector<char*> argv{const_cast<char*>(WV_BINARY), const_cast<char*>("--strict-ems")};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(WV_BINARY, argv.data());
  _exit(127);
}

// Every signal that ends the program as its end does, unsaved work kept.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGPWR};

// The end signals but one ignored in this process, for children started
// meanwhile (as nohup starts them), until Restore or the object's end.
class IgnoredEndSignals {
 public:
  explicit IgnoredEndSignals(int spared) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (size_t i = 0; i < std::size(kEndSignals); ++i)
      if (kEndSignals[i] != spared) sigaction(kEndSignals[i], &ignore, &was[i]), ignored[i] = true;
  }
  ~IgnoredEndSignals() { Restore(); }
  IgnoredEndSignals(const IgnoredEndSignals&) = delete;
  IgnoredEndSignals& operator=(const IgnoredEndSignals&) = delete;
  void Restore() {
    for (size_t i = 0; i < std::size(kEndSignals); ++i)
      if (ignored[i]) sigaction(kEndSignals[i], &was[i], nullptr), ignored[i] = false;
  }

 private:
  struct sigaction was[std::size(kEndSignals)]{};
  bool ignored[std::size(kEndSignals)] = {};
};

// The exit status, or -1 when the child has not ended within the time (it is
// killed then).
inline int WaitForExit(pid_t pid, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program's window, by its class (the title changes with the file);
// "" when none appeared.
inline std::string FindWindow(const Xvfb& x) {
  std::istringstream found(x.Run("xdotool search --sync --onlyvisible --classname '^wv$'"));
  std::string window;
  found >> window;
  return window;
}

// The tests that run the real window, each on a private X server of its own,
// up before the test and gone after it; skipped, saying what to install,
// where Xvfb or a tool the test needs (`tools`) is missing.
class WindowTest : public ::testing::Test {
 protected:
  explicit WindowTest(std::vector<std::string> tools = {}) : tools(std::move(tools)) {}
  void SetUp() override {
    const std::string missing = Xvfb::Missing(tools);
    if (!missing.empty()) GTEST_SKIP() << missing;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
  }

  Xvfb x;

 private:
  std::vector<std::string> tools;
};

}  // namespace wv::testing
