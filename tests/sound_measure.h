// Measuring sound the real program made: tests/sound_measure.py (numpy) on
// its files, for the sound quality tests.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace wv::testing {

// Debian's own interpreter, which has python3-numpy; another one on the
// path may not.
constexpr const char* kPython = "/usr/bin/python3";

inline bool CanMeasure() {
  return std::system((std::string(kPython) + " -c 'import numpy' 2>/dev/null").c_str()) == 0;
}

// The figures `sound_measure.py command arguments` prints, in directory;
// empty when it fails.
inline std::vector<double> Measure(const std::string& directory, const std::string& command) {
  const std::string line = "cd '" + directory + "' && " + kPython +
                           " '" WV_SOURCE_DIR "/tests/sound_measure.py' " + command + " 2>&1";
  std::vector<double> figures;
  if (std::FILE* pipe = popen(line.c_str(), "r")) {
    std::string out;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    if (pclose(pipe) != 0) return {};
    std::istringstream in(out);
    for (double f; in >> f;) figures.push_back(f);
  }
  return figures;
}

}  // namespace wv::testing
