// The real program in a window: a private X server, and the binary started
// as a child that a test can signal.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_wv.h"

namespace wv::testing {

inline bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Output of a shell command, or "" when it fails.
inline std::string Capture(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    if (pclose(pipe) != 0) out.clear();
  }
  return out;
}

// Runs build/wv as a child in directory, with the environment changed:
// "NAME=value" sets, "NAME" alone removes.
inline pid_t StartWv(const ScratchDirectory& directory, const std::vector<std::string>& environment,
                     const std::vector<std::string>& arguments) {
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
  const int in = open("/dev/null", O_RDONLY);
  dup2(out, 1), dup2(err, 2), dup2(in, 0);
  std::vector<char*> argv{const_cast<char*>(WV_BINARY), const_cast<char*>("--strict-ems")};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(WV_BINARY, argv.data());
  _exit(127);
}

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

// A private X server on a display number it picks itself, its screen
// "WIDTHxHEIGHTxDEPTH".
class Xvfb {
 public:
  explicit Xvfb(const char* screen = "1280x1024x24") {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      dup2(fds[1], 3);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1), dup2(null, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
  }
  ~Xvfb() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  bool Running() const { return pid > 0 && !number.empty(); }
  std::string Display() const { return ":" + number; }
  pid_t Pid() const { return pid; }
  // A command run against this display.
  std::string Run(const std::string& command) const {
    return Capture("DISPLAY=" + Display() + " timeout 30 " + command);
  }

 private:
  pid_t pid = -1;
  std::string number;
};

}  // namespace wv::testing
