// Area marks, the Clipboard and the commands that change the sample's length.
#pragma once
#include <cstdint>

namespace wv {

struct Editor;

// Shown before every long loop; the closing redraw removes it.
constexpr const char* kPleaseWaitText = "Please wait...";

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

// Sets the store's bytes [begin, end) to value, page by page.
void FillBytes(Editor& ed, int32_t begin, int32_t end, uint8_t value);
// Removes the sample bytes [begin, end): the tail moves down, the bytes freed
// at the old end become silence, Edit Len shrinks and View End follows.
void DeleteBytes(Editor& ed, int32_t begin, int32_t end);
// Brings marks that lie past the end of a shortened sample back inside it,
// so that a later cut never computes a length below 0.
void KeepMarksInSample(Editor& ed);

}  // namespace wv
