// Unsaved work kept when the program ends: the sample as a WAV file at its
// Speed in the user's state directory (the temporary one when that cannot
// take it), where a load brings it back.
#pragma once
#include <string>

namespace wv {

struct FileParts;

constexpr int kKeptRecoveries = 10;  // the newest in the state directory; older ones go

// Whether the sample holds work to keep: it changed since it was last loaded
// or saved, and is not empty.
bool HasUnsavedWork(const FileParts& files);
// The file the sample went into; empty when there was no unsaved work, or
// neither directory could take it (not there and not to be made, not
// writable, full).
std::string KeepUnsavedWork(FileParts& files);

}  // namespace wv
