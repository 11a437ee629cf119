#include "effects/effects.h"

#include "shell/editor.h"

namespace wv {

void ApplyEffect(Editor&, CommandCode) {}

}  // namespace wv
