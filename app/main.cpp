// wv: starts the chosen front end on a fresh machine and runs the editor.
// A headless run happens here; a window run is the window program's, which
// alone loads the window's libraries (SDL and all it pulls in).
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program_run.h"

namespace {

namespace fs = std::filesystem;

// The window program is called wv too, so that the desktop knows its window
// by the program's name.
constexpr const char* kWindowProgramName = "wv";

// Where the window program lies: in a folder of the build beside wv, and
// where the install puts it relative to an installed wv. Never wv itself.
std::vector<fs::path> WindowProgramPlaces() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  std::vector<fs::path> places;
  for (const char* directory : {WV_WINDOW_PROGRAM_BUILD_DIRECTORY, WV_WINDOW_PROGRAM_INSTALL_DIRECTORY}) {
    const fs::path place = self.parent_path() / directory / kWindowProgramName;
    if (!fs::equivalent(place, self, error)) places.push_back(place);
  }
  return places;
}

// Replaces this process by the window program, with the same command line
// and environment; returns only when no place holds it.
int StartWindowProgram(char** argv) {
  std::string tried = kWindowProgramName;
  int why = ENOENT;
  for (const fs::path& place : WindowProgramPlaces()) {
    execv(place.c_str(), argv);
    tried = place.string(), why = errno;
  }
  std::fprintf(stderr, "wv: cannot start the window program %s: %s\n", tried.c_str(), std::strerror(why));
  return wv::kNoDeviceStatus;
}

}  // namespace

int main(int argc, char** argv) {
  return wv::RunProgram(argc, argv, [argv](const wv::FrontEndOptions&) { return StartWindowProgram(argv); });
}
