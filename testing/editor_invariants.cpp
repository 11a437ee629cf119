#include "testing/editor_invariants.h"

namespace wv::testing {

std::string BrokenInvariants(const Editor& ed) {
  std::string broken;
  auto check = [&broken](bool holds, const char* what) {
    if (!holds) broken += std::string(broken.empty() ? "" : "; ") + what;
  };
  check(ed.EditLen >= 0 && ed.EditLen <= ed.StoreCapacity, "0 <= Edit Len <= StoreCapacity");
  check(int64_t(ed.EditLen) + ed.EditFree <= ed.StoreCapacity, "Edit Len + Edit Free <= StoreCapacity");
  check(ed.EditFree >= 0, "Edit Free >= 0");
  const bool unmarked = ed.AreaBegin == -1 && ed.AreaEnd == -1;
  check(unmarked || (ed.AreaBegin >= 0 && ed.AreaBegin <= ed.AreaEnd && ed.AreaEnd <= ed.EditLen),
        "marks -1 together or 0 <= Area Begin <= Area End <= Edit Len");
  check(ed.Pos >= 0 && ed.Pos <= ed.StoreCapacity, "0 <= Pos <= StoreCapacity");
  check(ed.CutLen == -1 || (ed.CutLen > 0 && ed.CutLen <= ed.ClipboardSize),
        "0 < Cut Len <= ClipboardSize or -1");
  return broken;
}

}  // namespace wv::testing
