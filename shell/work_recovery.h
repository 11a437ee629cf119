// Work that earlier runs left, offered back after the start-up: journals of
// runs that ended without keeping their work, and the files ends kept it in.
#pragma once

namespace wv {

struct Editor;

constexpr const char* kNoRecoverOption = "--no-recover";

// Each journal whose program has gone, newest first: "y" makes it the
// sample, still unsaved; any other answer keeps it as a file, as an end
// keeps unsaved work. Then the files kept by earlier ends, named once: the
// newest in a message that the first event clears.
void OfferLeftWork(Editor& ed);

}  // namespace wv
