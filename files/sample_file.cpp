#include "files/sample_file.h"

#include "shell/editor.h"

namespace wv {

int16_t ReadSampleFile(Editor&) { return -1; }
int16_t WriteSampleFile(Editor&) { return -1; }
int16_t WriteBlockFile(Editor&) { return -1; }

}  // namespace wv
