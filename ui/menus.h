// The pull-down menus: the title bar becomes six menu titles, and a choice
// comes back as the command code of the same command's key.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/command_codes.h"

namespace wv {

struct Ui;

constexpr int kMenuCount = 6;
constexpr int16_t kMenuLeftWithEsc = -1;
constexpr int16_t kMenuReleasedOnNothing = -2;
// The title bar's pixel lines, where a click opens the menus.
constexpr int16_t kMenuBarLines = 9;

// The item texts as the menus draw them, hidden items included.
struct MenuTables {
  MenuTables();
  std::array<std::vector<std::string>, kMenuCount> MenuItems;
};

// 100 x menu + item for a choice, -1 for ESC, -2 for a release on no item.
int16_t RunMenu(Ui& ui);
// The key's command code for a menu code; 0 for anything that is no item.
CommandCode MenuCodeToCommand(int16_t menuCode);
// Start-up: shown item texts shorter than 15 characters are padded with blanks.
void PadMenuItems(Ui& ui);

}  // namespace wv
