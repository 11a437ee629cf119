// Where the editor's prints go in tests, fuzz targets and benchmarks: a
// base made before the program that prints into it, closed after it.
#pragma once
#include <cstdio>

namespace wv::testing {

// Kept in a file of its own, to be read back.
struct CapturedConsole {
  CapturedConsole() : console(std::tmpfile()) {}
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
