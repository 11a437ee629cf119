// tools/check_layers.sh, which ./test runs on this tree, here on a tree of
// one file each time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testing/scratch_directory.h"

namespace wv {
namespace {

// Gives 0 when the script accepts the tree under root. Other values are the raw status of the
// shell, so callers compare with 0 only. The quotes keep a path with spaces in one piece, and the
// script's messages are dropped because many cases are meant to fail.
int CheckLayers(const std::string& root) {
  const std::string command =
      std::string("'") + WV_SOURCE_DIR + "/tools/check_layers.sh' '" + root + "' 2>/dev/null";
  return std::system(command.c_str());
}

TEST(Layers, AnIncludeThatGoesUpFails) {
  const struct Case {
    const char* file;
    const char* include;
    // The allowed cases matter as much as the others: a script that could not run at all would
    // also give a nonzero status, and only they would notice.
    bool allowed;
  } cases[] = {
      {"ui/menus.cpp", "document/page_runs.h", true},
      {"document/sample_store.cpp", "ui/status_panel.h", false},
      {"document/sample_store.cpp", "shell/main_loop.h", false},
      {"document/page_runs.h", "shell/editor.h", false},
      {"ui/menus.h", "shell/editor.h", false},
      {"ui/menus.h", "ui/command_codes.h", true},
      {"effects/effects.cpp", "shell/editing.h", false},
      {"effects/effects.cpp", "sound/player.h", false},
      {"sound/play_commands.cpp", "files/sample_file.h", false},
      {"files/sample_file.cpp", "effects/effects.h", false},
      {"shell/dispatcher.cpp", "effects/effects.h", true},
      {"machine/machine.h", "document/sample_store.h", false},
      {"machine/machine.h", "host/front_end.h", true},
      {"host/state_files.cpp", "machine/timer.h", false},
      {"shell/startup.cpp", "frontends/program.h", false},
      {"frontends/program.h", "shell/startup.h", true},
      {"frontends/sdl/sdl_front_end.cpp", "ui/screen.h", false},
      {"frontends/sdl/sdl_front_end.cpp", "frontends/headless/end_signals.h", false},
      {"frontends/headless/headless_front_end.cpp", "frontends/script/script_player.h", true},
      {"frontends/script/script_player.cpp", "shell/editor.h", false},
      {"app/main.cpp", "frontends/sdl/sdl_front_end.h", true},
  };
  for (const Case& c : cases) {
    testing::ScratchDirectory tree;
    const std::string file = c.file;
    std::filesystem::create_directories((tree / file).parent_path());
    // The named header does not exist in this tree, so the verdict has to come from the two paths
    // alone. The system header in front must not count against the file.
    tree.WriteFile(file, std::string("#include <cstdint>\n#include \"") + c.include + "\"\n");
    EXPECT_EQ(CheckLayers(tree.Path().string()) == 0, c.allowed) << c.file << " includes " << c.include;
  }
}

// A header the file names may itself reach above the file's layer.
TEST(Layers, AHeaderThatReachesUpFailsWhereverItIsIncluded) {
  testing::ScratchDirectory tree;
  for (const char* folder : {"document", "ui", "shell"}) std::filesystem::create_directories(tree / folder);
  tree.WriteFile("shell/editor.h", "#pragma once\n");
  tree.WriteFile("ui/panel.h", "#pragma once\n#include \"document/sample.h\"\n");
  tree.WriteFile("document/sample.h", "#pragma once\n");
  tree.WriteFile("ui/menus.cpp", "#include \"ui/panel.h\"\n");
  // The chain from ui/menus.cpp through ui/panel.h to document/sample.h goes nowhere above ui/, so
  // the tree passes. This makes sure that the failure below comes from the one header rewritten in
  // between.
  EXPECT_EQ(CheckLayers(tree.Path().string()), 0);
  tree.WriteFile("document/sample.h", "#pragma once\n#include \"shell/editor.h\"\n");
  EXPECT_NE(CheckLayers(tree.Path().string()), 0) << "ui/menus.cpp reaches shell/ through two headers";
}

}  // namespace
}  // namespace wv
