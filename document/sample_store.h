// The paged store that holds the sample: up to 255 pages of 64 KB, taken from
// conventional memory and from expanded memory, one page addressable at once.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>

namespace wv {

class DosServices;
struct Sample;

constexpr int32_t kPageBytes = 65536;
constexpr int kMaxPages = 255;
constexpr uint16_t kNoPage = 0;
constexpr uint16_t kConventionalPage = 1;
constexpr uint16_t kEmsPageBase = 256;  // kind = 256 + EMS handle
constexpr uint8_t kSilence = 128;

struct PageTable {
  std::array<uint8_t*, 256> base{};
  std::array<uint16_t, 256> kind{};
};

// How the store's page switches and a page it cannot map reach the user.
// The editor connects them to the screen, so the store itself draws nothing
// and waits for nothing; an empty one is skipped.
struct StoreReports {
  std::function<void(int16_t page)> pageSelected;   // every switch
  std::function<void()> pageMapped;                 // a page that exists, now mapped
  std::function<void(int16_t page)> mappingFailed;  // a page that does not exist
};

struct SampleStore {
  PageTable pages;
  StoreReports reports;
  int16_t mappedPage = -1;
  uint8_t* mappedBase = nullptr;
  // Pages that are silence but not yet written so: each is filled when it is
  // next switched to, so a page never used costs neither the fill nor the
  // memory behind it.
  std::bitset<256> silencePending;
};

uint16_t AllocatePages(Sample& sample, DosServices& dos, bool emsWanted);
void ReleasePages(Sample& sample);
void FillSilence(Sample& sample);
// Low-level switch: EMS mapping, the pageSelected report and the page's
// pending silence, no checks.
uint8_t* SelectPage(Sample& sample, int16_t page);
// Guarded switch used by the main flow: 0 with the page mapped, or -1 (and
// the mappingFailed report) for a page that does not exist.
int16_t MapPage(Sample& sample, int16_t page);
uint8_t ReadByte(Sample& sample, int32_t offset);
void WriteByte(Sample& sample, int32_t offset, uint8_t value);
void MoveBlock(Sample& sample, int32_t dest, int32_t src, int32_t count);
// Sets the store's bytes [begin, end) to value, page by page.
void FillBytes(Sample& sample, int32_t begin, int32_t end, uint8_t value);
// Removes the sample bytes [begin, end): the tail moves down, the bytes freed
// at the old end become silence and Edit Len shrinks.
void DeleteBytes(Sample& sample, int32_t begin, int32_t end);

inline int16_t PageOf(int32_t offset) { return int16_t(offset >> 16); }

// The page is silence throughout that is written only when the page is
// next switched to (never the mapped page, which holds its bytes).
inline bool SilencePending(const SampleStore& store, int16_t page) {
  return page >= 0 && page != store.mappedPage && store.silencePending[size_t(uint8_t(page))];
}

}  // namespace wv
