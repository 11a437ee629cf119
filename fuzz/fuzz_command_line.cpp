// The command line: up to 16 arguments, one a line. Switches and "-"
// arguments are taken as they are; sample names are kept inside the fuzzing
// directory (after a "--" every argument names one, and the machine's DOS
// reaches nothing outside). Start-up must end in a usable editor, or with
// its own status.
#include <string>
#include <vector>

#include "fuzz/fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wv;
  fuzz::FuzzDirectory();
  std::vector<std::string> arguments(1);
  for (size_t i = 0; i < size && arguments.size() <= 16; ++i) {
    if (data[i] == '\n')
      arguments.emplace_back();
    else if (data[i])
      arguments.back() += char(data[i]);
  }
  for (std::string& a : arguments) {
    if (a.empty()) a = "-";
    if (a[0] == '/' || a[0] == '-') continue;
    for (char& c : a)
      if (c == '/') c = '_';
  }
  std::vector<const char*> argv = {"wv"};
  for (const auto& a : arguments) argv.push_back(a.c_str());
  for (const char* name : {"?", "H", "M", "E", "C1", "C8", "S", "X1"}) {
    const int16_t found = FindSwitch(int(argv.size()), argv.data(), name);
    if (found < 0 || found >= int16_t(argv.size()) || (found && argv[size_t(found)][0] != '/')) std::abort();
  }
  fuzz::FuzzEditor editor(arguments, testing::StrictMachine({1024, true}));
  try {
    const std::optional<int> status = editor.StartUp();
    if (status && *status != 0 && *status != 3) std::abort();
    if (!status) fuzz::RequireInvariants(editor.ed, "start-up");
  } catch (const fuzz::ScriptEnded&) {
    // A file that could not be read waits for a key; there is none.
  }
  return 0;
}
