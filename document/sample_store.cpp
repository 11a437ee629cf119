#include "document/sample_store.h"

#include <cstring>

#include "shell/editor.h"
#include "document/page_runs.h"

namespace wv {

namespace {
constexpr uint16_t kEmsPagesPerStorePage = 4;
constexpr uint16_t kParagraphsPerPage = kPageBytes / 16;
constexpr int32_t kStagingEntries = 4096;

bool PageExists(const SampleStore& store, int16_t page) {
  return page >= 0 && page <= 255 && store.pages.kind[size_t(page)] != kNoPage;
}
}  // namespace

uint16_t AllocatePages(Editor& ed) {
  Machine& m = ed.machine;
  SampleStore& store = ed.sample.store;
  store.mappedPage = -1;
  store.pages = PageTable{};
  uint16_t n = 0;
  m.dos.Print("Allocating free conventional memory...\n");
  while (n < 16) {
    const MemoryBlock block = m.conventionalMemory.Allocate(kParagraphsPerPage);
    if (!block.bytes) break;
    store.pages.base[n] = block.bytes;
    store.pages.kind[n] = kConventionalPage;
    m.dos.Printf("Segment: %X\n", unsigned(block.segment));
    ++n;
  }
  if (ed.emsWanted) {
    ExpandedMemory& ems = m.expandedMemory;
    ems.GetPageFrame();
    m.dos.Print("Allocating free expanded (EMS) memory...\n");
    while (n < kMaxPages) {
      const EmsResult r = ems.AllocatePages(kEmsPagesPerStorePage);
      if (r.ah != 0) break;
      store.pages.base[n] = ems.FrameAddress();
      store.pages.kind[n] = uint16_t(kEmsPageBase + r.dx);
      ++n;
    }
  }
  store.pages.kind[n] = kNoPage;
  return n;
}

void ReleasePages(Editor& ed) {
  for (const uint16_t kind : ed.sample.store.pages.kind)
    if (kind >= kEmsPageBase) ed.machine.expandedMemory.DeallocatePages(uint16_t(kind - kEmsPageBase));
  ed.sample.store.pages = PageTable{};
  ed.sample.store.mappedPage = -1;
}

uint8_t* SelectPage(Editor& ed, int16_t page) {
  const size_t index = uint8_t(page);  // the table has 256 entries
  const uint16_t kind = ed.sample.store.pages.kind[index];
  if (kind >= kEmsPageBase) {
    ExpandedMemory& ems = ed.machine.expandedMemory;
    for (uint8_t i = 0; i < kEmsPagesPerStorePage; ++i) ems.MapPage(i, i, uint16_t(kind - kEmsPageBase));
    // A frame that moves with the mapping takes the page's base with it.
    ed.sample.store.pages.base[index] = ems.FrameAddress();
  }
  if (ed.sample.store.reports.pageSelected) ed.sample.store.reports.pageSelected(page);
  return ed.sample.store.pages.base[index];
}

int16_t MapPage(Editor& ed, int16_t page) {
  SampleStore& store = ed.sample.store;
  SelectPage(ed, page);
  if (PageExists(store, page)) {
    store.mappedPage = page;
    store.mappedBase = store.pages.base[size_t(page)];
    if (store.reports.pageMapped) store.reports.pageMapped();
    return 0;
  }
  store.mappedPage = -1;
  store.mappedBase = nullptr;
  if (store.reports.mappingFailed) store.reports.mappingFailed(page);
  return -1;
}

uint8_t ReadByte(Editor& ed, int32_t offset) {
  MapPage(ed, PageOf(offset));
  if (ed.sample.store.mappedPage < 0 || ed.sample.store.mappedPage != PageOf(offset)) return kSilence;
  return ed.sample.store.mappedBase[offset & 0xFFFF];
}

void WriteByte(Editor& ed, int32_t offset, uint8_t value) {
  MapPage(ed, PageOf(offset));
  if (ed.sample.store.mappedPage >= 0 && ed.sample.store.mappedPage == PageOf(offset))
    ed.sample.store.mappedBase[offset & 0xFFFF] = value;
}

void FillSilence(Editor& ed) {
  for (int16_t p = 0; p <= 255 && ed.sample.store.pages.kind[size_t(p)] != kNoPage; ++p) {
    MapPage(ed, p);
    std::memset(ed.sample.store.mappedBase, kSilence, kPageBytes);
  }
}

// Every chunk is read whole before any of it is written, so overlapping
// ranges copy correctly and a move between two EMS pages switches pages
// about twice per chunk rather than twice per byte.
void MoveBlock(Editor& ed, int32_t dest, int32_t src, int32_t count) {
  uint8_t staging[kStagingEntries];
  const bool backwards = src < dest;
  for (int32_t done = 0; done < count; done += kStagingEntries) {
    const int32_t k = std::min(kStagingEntries, count - done);
    const int32_t from = backwards ? src + count - done - k : src + done;
    const int32_t to = backwards ? dest + count - done - k : dest + done;
    if (CopyOutOfStore(ed, from, k, staging) != k) return;
    if (CopyIntoStore(ed, to, k, staging) != k) return;
  }
}

void FillBytes(Editor& ed, int32_t begin, int32_t end, uint8_t value) {
  ForEachPageRun(ed, begin, end,
                 [&](uint8_t* bytes, int32_t n, int32_t) { std::memset(bytes, value, size_t(n)); });
}

void DeleteBytes(Editor& ed, int32_t begin, int32_t end) {
  const int32_t n = end - begin;
  MoveBlock(ed, begin, end, ed.sample.EditLen - end);
  FillBytes(ed, ed.sample.EditLen - n, ed.sample.EditLen, kSilence);
  ed.sample.EditLen -= n;
  ed.view.ViewEnd = std::min(ed.view.ViewEnd, ed.sample.EditLen);
}

}  // namespace wv
