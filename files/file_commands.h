// The file commands: load (l), merge (y), load original (o), save (s) and
// save block (b); and loading a file dropped onto the window.
#pragma once

namespace wv {

struct Editor;

void LoadSample(Editor& ed);
// As load does with the name of the file dropped, when one waits.
void LoadDroppedFile(Editor& ed);
void MergeSample(Editor& ed);
void LoadOriginal(Editor& ed);
void SaveSample(Editor& ed);
void SaveBlock(Editor& ed);

}  // namespace wv
