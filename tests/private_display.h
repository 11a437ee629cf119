// A private X server for running the real window: started on a display
// number it picks itself, ended with the object, and with the process that
// started it should that die first.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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

class Xvfb {
 public:
  Xvfb() = default;
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  ~Xvfb() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }

  // What keeps the window from running here, to tell the user: the programs
  // among Xvfb and `tools` (what the caller drives or looks at the window
  // with) that are not installed; "" when none.
  static std::string Missing(const std::vector<std::string>& tools = {}) {
    std::vector<std::string> missing;
    for (const std::string& program : WithServer(tools))
      if (!Installed(program)) missing.push_back(program == "import" ? "import (imagemagick)" : program);
    if (missing.empty()) return "";
    std::string names;
    for (size_t i = 0; i < missing.size(); ++i)
      names += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
    return names + (missing.size() == 1 ? " is" : " are") +
           " needed to run the window for real (./test installs " + (missing.size() == 1 ? "it" : "them") +
           ")";
  }

  // False when the server did not come up. Its screen is "WIDTHxHEIGHTxDEPTH".
  bool Start(const std::string& screen = kDefaultScreen) {
    if (Running()) return true;
    const std::string displayFd = std::to_string(kDisplayFd);
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(fds[0]);
      dup2(fds[1], kDisplayFd);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1), dup2(null, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (pid > 0 && number.empty()) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      pid = -1;
    }
    return Running();
  }
  bool Running() const { return pid > 0 && !number.empty(); }
  std::string Display() const { return ":" + number; }
  pid_t Pid() const { return pid; }
  // A command run against this display.
  std::string Run(const std::string& command) const {
    return Capture("DISPLAY=" + Display() + " timeout 30 " + command);
  }

 private:
  static constexpr int kDisplayFd = 3;  // where the server writes its display number (-displayfd)
  static constexpr const char* kDefaultScreen = "1280x1024x24";
  static std::vector<std::string> WithServer(std::vector<std::string> tools) {
    tools.insert(tools.begin(), "Xvfb");
    return tools;
  }

  pid_t pid = -1;
  std::string number;
};

}  // namespace wv::testing
