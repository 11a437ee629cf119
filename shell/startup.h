// Start-up, command line and shutdown.
#pragma once
#include <cstdint>
#include <optional>

namespace wv {

struct Editor;

// Index (1 or more) of the first argument "/NAME..." matching name as a
// prefix, letter case ignored; 0 when there is none.
int16_t FindSwitch(int argc, const char* const* argv, const char* name);

// Runs start-up up to the main loop. Returns the exit status when the
// program ends here (usage text, no Clipboard), else nothing.
std::optional<int> StartUp(Editor& ed, int argc, const char* const* argv);
// Leaves the screen in text mode: whatever needs the last picture comes first.
void ShutDown(Editor& ed);

// How a run ended: the exit status, and whether ShutDown is due (not after a
// start-up that ends the program at once).
struct RunEnd {
  int status = 0;
  bool shutDownDue = false;
};
// Start-up and the main loop, up to the moment of shutdown: quit, or a front
// end's ShutDownRequest.
RunEnd RunUntilShutDown(Editor& ed, int argc, const char* const* argv);
// The whole program: start-up, main loop, shutdown.
int RunEditor(Editor& ed, int argc, const char* const* argv);

extern const char* const kUsageText;

}  // namespace wv
