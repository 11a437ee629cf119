// Unsaved work kept when the program ends: the sample as a WAV file at its
// Speed in the user's state directory, where a load brings it back.
#pragma once
#include <string>

namespace wv {

struct FileParts;

constexpr int kKeptRecoveries = 10;  // the newest; older ones go

// The file the sample went into, or empty when it had not changed since it
// was last loaded or saved (or could not be written).
std::string KeepUnsavedWork(FileParts& files);

}  // namespace wv
