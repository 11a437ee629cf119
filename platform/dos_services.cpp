/*
 * Maps the DOS calls onto POSIX ones: directory calls go to the process's own working directory,
 * and the shell runs as a child process. Printed text is flushed at once.
 */
#include "platform/dos_services.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <filesystem>

namespace wv {

std::string DosServices::GetCurrentDirectory() const {
  std::error_code error;
  const auto path = std::filesystem::current_path(error);
  return error ? std::string("/") : path.string();
}

int DosServices::ChangeDirectory(const std::string& path) {
  return chdir(path.c_str()) == 0 ? 0 : -1;
}

int DosServices::SelectDrive(int) { return 1; }

int DosServices::RunShell() {
  const char* shell = std::getenv("SHELL");
  if (!shell || !*shell) shell = "/bin/sh";
  // Text still buffered must come out before the shell writes to the same terminal.
  std::fflush(standardOutput);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    execl(shell, shell, static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit leaves the stdio buffers copied from the parent
    // unflushed.
    _exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait, which is then simply repeated.
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void DosServices::Print(const char* text) {
  std::fputs(text, standardOutput);
  std::fflush(standardOutput);
}

void DosServices::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(standardOutput, format, args);
  va_end(args);
  std::fflush(standardOutput);
}

}  // namespace wv
