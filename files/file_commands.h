// The file commands: load (l), merge (y), load original (o), save (s) and
// save block (b); saving under the sample's own name (CTRL-S); and loading a
// file dropped onto the window.
#pragma once

namespace wv {

struct FileParts;

void LoadSample(FileParts& files);
// As load does with the name of the file dropped, when one waits.
void LoadDroppedFile(FileParts& files);
void MergeSample(FileParts& files);
void LoadOriginal(FileParts& files);
void SaveSample(FileParts& files);
// Without the dialog, when the sample has a file of its own: else as save.
void SaveUnderFileName(FileParts& files);
void SaveBlock(FileParts& files);

}  // namespace wv
