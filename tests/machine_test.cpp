/*
 * Exercises the emulated machine from the outside: expanded memory paging, the mouse driver, the
 * key tables and the I/O ports of the sound devices. The memory and mouse tests build their object
 * directly and drive it by calls, so they share no state. The port test needs a whole headless
 * editor, because its accesses go through that editor's bus and its devices report to a log.
 * Memory calls return a status in ah, where 0 means success.
 */
#include <gtest/gtest.h>

#include <vector>

#include "machine/bios_keys.h"
#include "machine/expanded_memory.h"
#include "machine/mouse_driver.h"
#include "tests/editor_fixture.h"

namespace wv {
namespace {

// Runs a test once for each kind of page frame, so both kinds must give the same visible results.
class EachFrame : public ::testing::TestWithParam<EmsFrame> {};

INSTANTIATE_TEST_SUITE_P(Frames, EachFrame, ::testing::Values(EmsFrame::kPointer, EmsFrame::kStrict),
                         [](const auto& info) {
                           return info.param == EmsFrame::kPointer ? "pointer" : "strict";
                         });

// The frame is asked for again after every mapping: the pointer frame moves.
TEST_P(EachFrame, FrameShowsOnlyTheMappedPagesOfAHandle) {
  // 192 KB in pages of 16 KB gives the 12 pages; the three allocations of 4 below take them all.
  ExpandedMemory ems(192, GetParam());  // 12 logical pages
  EXPECT_EQ(ems.GetPageFrame().bx, ExpandedMemory::kFrameSegment);
  const EmsResult a = ems.AllocatePages(4), b = ems.AllocatePages(4), c = ems.AllocatePages(4);
  ASSERT_EQ(a.ah, 0);
  ASSERT_EQ(b.ah, 0);
  EXPECT_NE(a.dx, b.dx);
  EXPECT_NE(ems.AllocatePages(1).ah, 0) << "the pool is used up";
  // Maps logical pages 0 to 3 of a handle in order and returns the address asked for afterwards,
  // as an earlier one may be stale.
  auto mapWhole = [&](uint16_t handle) {
    for (uint8_t i = 0; i < 4; ++i) EXPECT_EQ(ems.MapPage(i, i, handle).ah, 0);
    return ems.FrameAddress();
  };
  uint8_t* frame = mapWhole(a.dx);
  // Offset 65535 = 3 * 16384 + 16383 is the last byte of logical page 3, so the first and last
  // pages are both marked.
  frame[0] = 11, frame[65535] = 12;
  frame = mapWhole(b.dx);
  EXPECT_NE(frame[0], 11);
  frame[0] = 21;
  frame = mapWhole(a.dx);
  EXPECT_EQ(frame[0], 11);
  EXPECT_EQ(frame[65535], 12);
  // Logical page 3 of a in physical page 0 and a page of b in physical page
  // 3: a mapping out of order, which the pointer frame copies.
  EXPECT_EQ(ems.MapPage(3, 0, b.dx).ah, 0);
  // MapPage takes the physical page, the logical page, then the handle. The mark at 65535 now
  // shows at 0 * 16384 + 16383 = 16383.
  EXPECT_EQ(ems.MapPage(0, 3, a.dx).ah, 0);
  frame = ems.FrameAddress();
  EXPECT_EQ(frame[16383], 12);
  frame[16383] = 13;                         // written in the copy, so it must go back to the pool
  EXPECT_EQ(ems.MapPage(1, 3, b.dx).ah, 0);  // two handles' pages side by side
  frame = ems.FrameAddress();
  EXPECT_EQ(frame[16383], 13);
  frame = mapWhole(b.dx);
  EXPECT_EQ(frame[0], 21);
  frame = mapWhole(a.dx);
  EXPECT_EQ(frame[65535], 13) << "a write through a copied window reaches the page";
  // Pages run from 0 to 3 here, so logical page 4, physical page 4 and handle 0 are each refused.
  EXPECT_NE(ems.MapPage(0, 4, a.dx).ah, 0);
  EXPECT_NE(ems.MapPage(4, 0, a.dx).ah, 0);
  EXPECT_NE(ems.MapPage(0, 0, 0).ah, 0);
  EXPECT_EQ(ems.DeallocatePages(b.dx).ah, 0);
  EXPECT_NE(ems.DeallocatePages(b.dx).ah, 0);
  EXPECT_NE(ems.MapPage(0, 0, b.dx).ah, 0);
  // With a and c still holding 8 of the 12 pages, this succeeds only if the 4 pages of b came
  // back.
  const EmsResult again = ems.AllocatePages(4);
  EXPECT_EQ(again.ah, 0) << "released pages are free again";
  // Different marks in c and the new handle show that they share no page, and the mark of a must
  // survive the reuse.
  frame = mapWhole(c.dx);
  frame[0] = 31;
  frame = mapWhole(again.dx);
  frame[0] = 41;
  EXPECT_EQ(mapWhole(c.dx)[0], 31);
  EXPECT_EQ(mapWhole(a.dx)[65535], 13);
}

TEST(ExpandedMemory, EmptyPoolRefusesEveryAllocation) {
  ExpandedMemory ems(0);
  EXPECT_NE(ems.AllocatePages(4).ah, 0);
  EXPECT_NE(ems.AllocatePages(1).ah, 0);
}

TEST(MouseDriver, QuickClickBetweenTwoReadsIsNotLost) {
  MouseDriver mouse;
  ASSERT_NE(mouse.Reset(), 0);
  int leftPresses = 0;
  // Mask 2 selects left button presses, so the release and the right press below must not raise
  // the count.
  mouse.SetUserRoutine(2, [&] { ++leftPresses; });
  mouse.Move(50, 60);
  mouse.Buttons(1);
  mouse.Buttons(0);
  mouse.Buttons(2);
  EXPECT_EQ(leftPresses, 1) << "right button presses do not call the routine";
  // The reads hand back the button changes in order, 1, 0, 2, rather than just the latest state.
  EXPECT_EQ(mouse.ReadState().bx, 1);
  EXPECT_EQ(mouse.ReadState().bx, 0);
  const MouseRegisters last = mouse.ReadState();
  EXPECT_EQ(last.bx, 2);
  EXPECT_EQ(last.cx, 50);
  EXPECT_EQ(last.dx, 60);
  mouse.SetUserRoutine(0, nullptr);
  mouse.Buttons(1);
  EXPECT_EQ(leftPresses, 1);
}

TEST(MouseDriver, PointerShowsWhenShowsCatchUpWithHides) {
  MouseDriver mouse;
  mouse.Reset();
  EXPECT_FALSE(mouse.PointerVisible());
  mouse.ShowPointer();
  EXPECT_TRUE(mouse.PointerVisible());
  // Two hides need two shows: after the first show one hide is still outstanding.
  mouse.HidePointer();
  mouse.HidePointer();
  mouse.ShowPointer();
  EXPECT_FALSE(mouse.PointerVisible());
  mouse.ShowPointer();
  mouse.ShowPointer();  // never past visible
  EXPECT_TRUE(mouse.PointerVisible());
  // One hide is enough here, which proves that the surplus show above was not saved up.
  mouse.HidePointer();
  EXPECT_FALSE(mouse.PointerVisible());
}

TEST(MouseDriver, NoDriverAnswersTheResetWithZero) {
  MouseDriver mouse;
  mouse.installed = false;
  EXPECT_EQ(mouse.Reset(), 0);
}

TEST(BiosKeys, NamesAndCharactersGiveTheBiosCodes) {
  // Keys without a character have ascii 0 and are told apart by scan. A control letter keeps the
  // scan code of its key, and its ascii is the letter less 64: R is 82, so CTRL-R is 18.
  struct Case {
    const char* name;
    uint8_t ascii, scan;
  } cases[] = {{"ESC", 27, 1},     {"ENTER", 13, 28}, {"SHIFT-TAB", 0, 15}, {"F1", 0, 59},
               {"F10", 0, 68},     {"F12", 0, 134},   {"HOME", 0, 71},      {"DEL", 0, 83},
               {"CTRL-R", 18, 19}, {"CTRL-A", 1, 30}, {"BACKSPACE", 8, 14}};
  for (const Case& c : cases) {
    const auto key = NamedKey(c.name);
    ASSERT_TRUE(key) << c.name;
    EXPECT_EQ(key->ascii, c.ascii) << c.name;
    EXPECT_EQ(key->scan, c.scan) << c.name;
  }
  EXPECT_FALSE(NamedKey("F13"));
  EXPECT_FALSE(NamedKey("CTRL-1"));
  EXPECT_FALSE(NamedKey("F"));
  for (const char c : std::string("!\"#$*+,-.<>[]_}Qa0 ")) {
    const auto key = CharacterKey(c);
    ASSERT_TRUE(key) << c;
    EXPECT_EQ(key->ascii, uint8_t(c));
    EXPECT_NE(key->scan, 0);
  }
}

// Each access of a case goes through the machine's bus: a write, or a read
// and the byte it must give.
TEST(IoPorts, EachSoundDeviceAnswersItsOwnPortsAndNoOther) {
  constexpr uint8_t kHeard = 77;
  struct Access {
    bool write;
    uint16_t port;
    uint8_t value;
  };
  // The accesses run in the order listed, since a port's answer can depend on earlier writes.
  // After command 0x10 the DSP's next byte, 0x55, is a sample and is logged; the command is not.
  // Ports that nobody answers read as 0xFF.
  struct Case {
    const char* name;
    std::vector<Access> accesses;
    std::vector<uint8_t> logged;
  } const cases[] = {
      {"Covox", {{true, 0x378, 0x9A}, {false, 0x378, 0xFF}}, {0x9A}},
      {"PC speaker",
       {{true, 0x43, 0x90}, {true, 0x42, 0x21}, {true, 0x61, 0x03}, {false, 0x61, 0x03}},
       {0x21}},
      {"DSP's DAC",
       {{true, 0x22C, 0x10}, {true, 0x22C, 0x55}, {false, 0x22C, 0x00}, {false, 0x22E, 0x00}},
       {0x55}},
      {"DSP's ADC",
       {{true, 0x22C, 0x20}, {false, 0x22E, 0x80}, {false, 0x22A, kHeard}, {false, 0x22E, 0x00}},
       {}},
      {"nobody",
       {{true, 0x379, 0x12},
        {true, 0x20, 0x20},
        {true, 0x22A, 0x10},
        {true, 0x300, 0x55},
        {false, 0x379, 0xFF},
        {false, 0x20, 0xFF},
        {false, 0x226, 0xFF},
        {false, 0x41, 0xFF},
        {false, 0x22E, 0x00}},
       {}},
  };
  for (const Case& c : cases) {
    // A fresh editor for every case keeps a half-finished device command from leaking into the
    // next one.
    testing::HeadlessEditor wv;
    std::vector<uint8_t> logged;
    wv.LogDevices([&](uint8_t b) { logged.push_back(b); });
    wv.HearInput([](uint64_t) { return kHeard; });
    for (const Access& a : c.accesses) {
      if (a.write)
        wv.machine.ports.Out(a.port, a.value);
      else
        EXPECT_EQ(wv.machine.ports.In(a.port), a.value) << c.name << ": port " << std::hex << a.port;
    }
    EXPECT_EQ(logged, c.logged) << c.name;
  }
}

}  // namespace
}  // namespace wv
