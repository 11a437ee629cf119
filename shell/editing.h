// Area marks, the Clipboard and the commands that change the sample's length.
#pragma once
#include <cstdint>

namespace wv {

struct Editor;

constexpr int32_t kClipboardEmpty = -1;  // Cut Len of an empty Clipboard

void MarkBegin(Editor& ed);        // ,
void MarkEnd(Editor& ed);          // .
void SelectAll(Editor& ed);        // n
void UnmarkArea(Editor& ed);       // m
void CutArea(Editor& ed);          // DEL
void CopyArea(Editor& ed);         // *
void PasteClipboard(Editor& ed);   // INS
void MixClipboard(Editor& ed);     // ENTER
void ClearMemory(Editor& ed);      // _
void PasteEmptiness(Editor& ed);   // t
void RemarkEndOfFile(Editor& ed);  // }

}  // namespace wv
