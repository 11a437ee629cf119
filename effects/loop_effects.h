// The tools for making a loop that does not click: the area's ends to zero
// crossings, and the area's end crossfaded into what comes before its start.
#pragma once

namespace wv {

struct Sample;
struct Ui;
struct UndoHistory;

// X: asks for a length L and makes the area's last L bytes flow into the L
// bytes before Area Begin, so that the loop's end leads into its start.
void CrossfadeLoop(Sample& sample, UndoHistory& undo, Ui& ui);
// Z: Area Begin and Area End, or the pointer when no area is marked, to the
// nearest rising zero crossing. No byte changes.
void SnapToZeroCrossings(Sample& sample, Ui& ui);

}  // namespace wv
