// Stand-in for the DOS services the editor uses, on the real file system:
// current directory and drive, the command interpreter and standard output.
// A system without drive letters has one drive, the root "/".
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace wv {

class DosServices {
 public:
  // The current directory as a native path.
  std::string GetCurrentDirectory() const;
  // 0 on success, -1 when the directory cannot be entered.
  int ChangeDirectory(const std::string& path);
  // Makes drive (1 = A) current where drives exist; returns the number of
  // logical drives, which is 1 here.
  int SelectDrive(int drive);

  // Runs the user's own shell ($SHELL, else /bin/sh) in the terminal the
  // program was started from and waits for it.
  int RunShell();

  // Standard output (tests point it elsewhere).
  std::FILE* standardOutput = stdout;
  void Print(const char* text);
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

}  // namespace wv
