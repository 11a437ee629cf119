// The editor's shared values as one JSON object, for scripted runs.
#pragma once
#include <string>

namespace wv {

struct Editor;

std::string StateJson(const Editor& ed);

}  // namespace wv
