// What the user sees of the store: the "VM:" indicator in the title bar with
// the number of the page last switched to, and the fatal error of a page that
// does not exist.
#pragma once

namespace wv {

struct Editor;

// Connects the store's reports of this editor to its screen.
void ConnectPageIndicator(Editor& ed);

}  // namespace wv
