// Where the editor's prints go in tests, fuzz targets and benchmarks: a
// base made before the program that prints into it, closed after it.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace wv::testing {

// A file opened for reading and writing that has no name, in the system's
// temporary directory ($TMPDIR: std::tmpfile takes /tmp whatever it says).
inline std::FILE* NamelessFile() {
  std::string name = (std::filesystem::temp_directory_path() / "wv-console-XXXXXX").string();
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) return nullptr;
  unlink(name.c_str());
  return fdopen(descriptor, "w+");
}

// Kept in a file of its own, to be read back.
struct CapturedConsole {
  CapturedConsole() : console(NamelessFile()) {}
  ~CapturedConsole() { std::fclose(console); }
  CapturedConsole(const CapturedConsole&) = delete;
  CapturedConsole& operator=(const CapturedConsole&) = delete;
  std::FILE* console;
};

// Thrown away.
struct DiscardedConsole {
  DiscardedConsole() : console(std::fopen("/dev/null", "w")) {}
  ~DiscardedConsole() { std::fclose(console); }
  DiscardedConsole(const DiscardedConsole&) = delete;
  DiscardedConsole& operator=(const DiscardedConsole&) = delete;
  std::FILE* console;
};

}  // namespace wv::testing
