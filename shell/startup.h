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
void ShutDown(Editor& ed);
// The whole program: start-up, main loop, shutdown.
int RunEditor(Editor& ed, int argc, const char* const* argv);

extern const char* const kUsageText;

}  // namespace wv
