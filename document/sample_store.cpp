/*
 * Keeps the sample's bytes in 64 KB pages, where an offset's high 16 bits pick the page and its
 * low 16 bits the byte within it. AllocatePages builds the page table from conventional and then
 * expanded memory, and the other functions depend on it. EMS pages take turns in one page frame,
 * so a pointer into one holds good only until another is switched in. Silence is written lazily:
 * FillSilence marks the pages, and a later switch through SelectPage or MapPage does the writing.
 */
#include "document/sample_store.h"

#include <cstring>

#include "document/page_runs.h"
#include "document/sample.h"
#include "machine/conventional_memory.h"
#include "machine/dos_services.h"
#include "machine/expanded_memory.h"

namespace wv {

namespace {
// An EMS page is 16 KB, so four fill one 64 KB store page and the whole page frame.
constexpr uint16_t kEmsPagesPerStorePage = 4;
constexpr uint16_t kParagraphsPerPage = kPageBytes / 16;
constexpr int32_t kStagingEntries = 4096;

bool PageExists(const SampleStore& store, int16_t page) {
  // The range test comes first because a negative offset gives a negative page, which must not
  // index the table.
  return page >= 0 && page <= 255 && store.pages.kind[size_t(page)] != kNoPage;
}

// The switch itself: the page's bytes as they stand, pending silence and all.
uint8_t* SwitchPage(Sample& sample, int16_t page) {
  // Page -1 lands on entry 255, which AllocatePages never fills, so it switches nothing.
  const size_t index = uint8_t(page);  // the table has 256 entries
  const uint16_t kind = sample.store.pages.kind[index];
  // A kind of 259, for example, means EMS handle 3, since 259 - 256 = 3.
  if (kind >= kEmsPageBase) {
    ExpandedMemory& ems = sample.expandedMemory;
    for (uint8_t i = 0; i < kEmsPagesPerStorePage; ++i) ems.MapPage(i, i, uint16_t(kind - kEmsPageBase));
    // A frame that moves with the mapping takes the page's base with it.
    sample.store.pages.base[index] = ems.FrameAddress();
  }
  if (sample.store.reports.pageSelected) sample.store.reports.pageSelected(page);
  return sample.store.pages.base[index];
}

// The page must be switched in already: for an EMS page the base is the shared frame, and the fill
// would otherwise overwrite whichever page is there.
void FillPendingSilence(SampleStore& store, int16_t page) {
  const size_t index = uint8_t(page);
  if (!store.silencePending[index]) return;
  std::memset(store.pages.base[index], kSilence, kPageBytes);
  store.silencePending[index] = false;
}

// MapPage, with the page's pending silence written or left pending.
int16_t Map(Sample& sample, int16_t page, bool fillSilence) {
  SampleStore& store = sample.store;
  SwitchPage(sample, page);
  if (PageExists(store, page)) {
    if (fillSilence) FillPendingSilence(store, page);
    store.mappedPage = page;
    store.mappedBase = store.pages.base[size_t(page)];
    if (store.reports.pageMapped) store.reports.pageMapped();
    return 0;
  }
  // Forgetting the old mapping makes ReadByte answer silence and WriteByte drop its value, rather
  // than touch the wrong page.
  store.mappedPage = -1;
  store.mappedBase = nullptr;
  if (store.reports.mappingFailed) store.reports.mappingFailed(page);
  return -1;
}

}  // namespace

uint16_t AllocatePages(Sample& sample, DosServices& dos, bool emsWanted) {
  SampleStore& store = sample.store;
  store.mappedPage = -1;
  // Handles still in the old table are forgotten here, so ReleasePages has to come first.
  store.pages = PageTable{};
  store.silencePending.reset();
  uint16_t n = 0;
  dos.Print("Allocating free conventional memory...\n");
  while (n < 16) {
    const MemoryBlock block = sample.conventionalMemory.Allocate(kParagraphsPerPage);
    if (!block.bytes) break;
    store.pages.base[n] = block.bytes;
    store.pages.kind[n] = kConventionalPage;
    dos.Printf("Segment: %X\n", unsigned(block.segment));
    ++n;
  }
  if (emsWanted) {
    ExpandedMemory& ems = sample.expandedMemory;
    ems.GetPageFrame();
    dos.Print("Allocating free expanded (EMS) memory...\n");
    while (n < kMaxPages) {
      const EmsResult r = ems.AllocatePages(kEmsPagesPerStorePage);
      if (r.ah != 0) break;
      store.pages.base[n] = ems.FrameAddress();
      store.pages.kind[n] = uint16_t(kEmsPageBase + r.dx);
      ++n;
    }
  }
  // n is at most 255, so this end mark, where FillSilence stops, still fits the 256 entries.
  store.pages.kind[n] = kNoPage;
  return n;
}

void ReleasePages(Sample& sample) {
  for (const uint16_t kind : sample.store.pages.kind)
    if (kind >= kEmsPageBase) sample.expandedMemory.DeallocatePages(uint16_t(kind - kEmsPageBase));
  sample.store.pages = PageTable{};
  sample.store.silencePending.reset();
  sample.store.mappedPage = -1;
}

// The mappedPage and mappedBase fields stay as they were, so code that relies on them has to call
// MapPage again afterwards.
uint8_t* SelectPage(Sample& sample, int16_t page) {
  uint8_t* base = SwitchPage(sample, page);
  if (PageExists(sample.store, page)) FillPendingSilence(sample.store, page);
  return base;
}

int16_t MapPage(Sample& sample, int16_t page) { return Map(sample, page, true); }

uint8_t ReadByte(Sample& sample, int32_t offset) {
  MapPage(sample, PageOf(offset));
  if (sample.store.mappedPage < 0 || sample.store.mappedPage != PageOf(offset)) return kSilence;
  return sample.store.mappedBase[offset & 0xFFFF];
}

void WriteByte(Sample& sample, int32_t offset, uint8_t value) {
  MapPage(sample, PageOf(offset));
  if (sample.store.mappedPage >= 0 && sample.store.mappedPage == PageOf(offset))
    sample.store.mappedBase[offset & 0xFFFF] = value;
}

// Every page is switched to as before, but only the one left mapped is
// written now: the others when they are next switched to.
void FillSilence(Sample& sample) {
  SampleStore& store = sample.store;
  for (int16_t p = 0; p <= 255 && store.pages.kind[size_t(p)] != kNoPage; ++p) {
    Map(sample, p, false);
    store.silencePending[size_t(p)] = true;
  }
  if (store.mappedPage >= 0) FillPendingSilence(store, store.mappedPage);
}

// Every chunk is read whole before any of it is written, so overlapping
// ranges copy correctly and a move between two EMS pages switches pages
// about twice per chunk rather than twice per byte.
void MoveBlock(Sample& sample, int32_t dest, int32_t src, int32_t count) {
  uint8_t staging[kStagingEntries];
  // Moving up starts from the tail, so no source byte is overwritten before it is read. With src
  // 0, dest 100 and count 10000, the chunks start at 5904, 1808 and 0.
  const bool backwards = src < dest;
  for (int32_t done = 0; done < count; done += kStagingEntries) {
    const int32_t k = std::min(kStagingEntries, count - done);
    const int32_t from = backwards ? src + count - done - k : src + done;
    const int32_t to = backwards ? dest + count - done - k : dest + done;
    if (CopyOutOfStore(sample, from, k, staging) != k) return;
    if (CopyIntoStore(sample, to, k, staging) != k) return;
  }
}

void FillBytes(Sample& sample, int32_t begin, int32_t end, uint8_t value) {
  ForEachPageRun(sample, begin, end,
                 [&](uint8_t* bytes, int32_t n, int32_t) { std::memset(bytes, value, size_t(n)); });
}

void DeleteBytes(Sample& sample, int32_t begin, int32_t end) {
  const int32_t n = end - begin;
  // With EditLen 1000, deleting [200, 300) moves 700 bytes down to 200, silences [900, 1000) and
  // leaves 900. EditLen shrinks last because both calls need the old length.
  MoveBlock(sample, begin, end, sample.EditLen - end);
  FillBytes(sample, sample.EditLen - n, sample.EditLen, kSilence);
  sample.EditLen -= n;
}

}  // namespace wv
