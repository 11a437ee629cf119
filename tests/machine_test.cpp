#include <gtest/gtest.h>

#include "platform/bios_keys.h"
#include "platform/expanded_memory.h"
#include "platform/mouse_driver.h"

namespace wv {
namespace {

TEST(ExpandedMemory, FrameShowsOnlyTheMappedPagesOfAHandle) {
  ExpandedMemory ems(128);  // 8 logical pages
  EXPECT_EQ(ems.GetPageFrame().bx, ExpandedMemory::kFrameSegment);
  const EmsResult a = ems.AllocatePages(4), b = ems.AllocatePages(4);
  ASSERT_EQ(a.ah, 0);
  ASSERT_EQ(b.ah, 0);
  EXPECT_NE(a.dx, b.dx);
  EXPECT_NE(ems.AllocatePages(1).ah, 0) << "the pool is used up";
  uint8_t* frame = ems.FrameAddress();
  for (uint8_t i = 0; i < 4; ++i) ems.MapPage(i, i, a.dx);
  frame[0] = 11, frame[65535] = 12;
  for (uint8_t i = 0; i < 4; ++i) ems.MapPage(i, i, b.dx);
  EXPECT_NE(frame[0], 11);
  frame[0] = 21;
  for (uint8_t i = 0; i < 4; ++i) ems.MapPage(i, i, a.dx);
  EXPECT_EQ(frame[0], 11);
  EXPECT_EQ(frame[65535], 12);
  // Logical page 3 of a in physical page 0.
  EXPECT_EQ(ems.MapPage(0, 3, a.dx).ah, 0);
  EXPECT_EQ(frame[16383], 12);
  EXPECT_NE(ems.MapPage(0, 4, a.dx).ah, 0);
  EXPECT_NE(ems.MapPage(4, 0, a.dx).ah, 0);
  EXPECT_EQ(ems.DeallocatePages(b.dx).ah, 0);
  EXPECT_NE(ems.DeallocatePages(b.dx).ah, 0);
  EXPECT_EQ(ems.AllocatePages(4).ah, 0) << "released pages are free again";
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
  mouse.SetUserRoutine(2, [&] { ++leftPresses; });
  mouse.Move(50, 60);
  mouse.Buttons(1);
  mouse.Buttons(0);
  mouse.Buttons(2);
  EXPECT_EQ(leftPresses, 1) << "right button presses do not call the routine";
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
  mouse.HidePointer();
  mouse.HidePointer();
  mouse.ShowPointer();
  EXPECT_FALSE(mouse.PointerVisible());
  mouse.ShowPointer();
  mouse.ShowPointer();  // never past visible
  EXPECT_TRUE(mouse.PointerVisible());
  mouse.HidePointer();
  EXPECT_FALSE(mouse.PointerVisible());
}

TEST(MouseDriver, NoDriverAnswersTheResetWithZero) {
  MouseDriver mouse;
  mouse.installed = false;
  EXPECT_EQ(mouse.Reset(), 0);
}

TEST(BiosKeys, NamesAndCharactersGiveTheBiosCodes) {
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

}  // namespace
}  // namespace wv
