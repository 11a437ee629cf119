/*
 * Tests the editor's sample, view and clipboard values against their bounds and joins the text of
 * each one that fails, so a single call reports all the broken ones together.
 */
#include "testing/editor_invariants.h"

namespace wv::testing {

std::string BrokenInvariants(const Editor& ed) {
  std::string broken;
  auto check = [&broken](bool holds, const char* what) {
    if (!holds) broken += std::string(broken.empty() ? "" : "; ") + what;
  };
  check(ed.sample.EditLen >= 0 && ed.sample.EditLen <= ed.sample.StoreCapacity,
        "0 <= Edit Len <= StoreCapacity");
  // Summed in 64 bits, since two large lengths could overflow 32 and pass as a small total.
  check(int64_t(ed.sample.EditLen) + ed.sample.EditFree <= ed.sample.StoreCapacity,
        "Edit Len + Edit Free <= StoreCapacity");
  check(ed.sample.EditFree >= 0, "Edit Free >= 0");
  // A lone -1 fails: -1 and 10 are neither unmarked nor in range.
  const bool unmarked = ed.sample.AreaBegin == -1 && ed.sample.AreaEnd == -1;
  check(unmarked || (ed.sample.AreaBegin >= 0 && ed.sample.AreaBegin <= ed.sample.AreaEnd &&
                     ed.sample.AreaEnd <= ed.sample.EditLen),
        "marks -1 together or 0 <= Area Begin <= Area End <= Edit Len");
  check(ed.view.Pos >= 0 && ed.view.Pos <= ed.sample.StoreCapacity, "0 <= Pos <= StoreCapacity");
  check(ed.clipboard.CutLen == -1 ||
            (ed.clipboard.CutLen > 0 && ed.clipboard.CutLen <= ed.clipboard.ClipboardSize),
        "0 < Cut Len <= ClipboardSize or -1");
  return broken;
}

}  // namespace wv::testing
