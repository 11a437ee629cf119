// The file commands: load (l), merge (y), load original (o), save (s) and
// save block (b).
#pragma once

namespace wv {

struct Editor;

void LoadSample(Editor& ed);
void MergeSample(Editor& ed);
void LoadOriginal(Editor& ed);
void SaveSample(Editor& ed);
void SaveBlock(Editor& ed);

}  // namespace wv
