// Sample files on disk: headerless bytes, and Creative Voice Files unwrapped
// on reading.
#pragma once
#include <cstdint>

namespace wv {

struct Editor;

int16_t ReadSampleFile(Editor& ed);   // appends FileName at Edit Len; 0, or -1 when it cannot be opened
int16_t WriteSampleFile(Editor& ed);  // the whole sample to FileName
int16_t WriteBlockFile(Editor& ed);   // the marked area to FileName

}  // namespace wv
