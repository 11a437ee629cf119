/*
 * Drives the load, merge, save, block save and reload commands through the dispatcher and checks
 * the sample, the marks and the bytes on disk afterwards. Keys and text come from a script, so a
 * command that asks for more than the script holds makes the helper return false. Sample bytes
 * arrive either by a load command or straight into the store, which leaves the file name alone; a
 * reload after such a write therefore still reads the file loaded before. Start-up has to come
 * after the scratch files are written and before the sample is touched.
 */
#include "files/file_commands.h"

#include <gtest/gtest.h>

#include "shell/dispatcher.h"
#include "tests/file_fixture.h"

namespace wv {
namespace {

class FileCommands : public testing::InScratchDirectory {
 protected:
  void SetUp() override {
    dir.WriteFile("ten.raw", "0123456789");
    // The lengths are explicit because the strings hold zero bytes. The file is 20 + 12 bytes in
    // front of "abc" and one zero byte after it, 36 in all; reading it must give just the 3 bytes
    // "abc".
    dir.WriteFile("voice.voc", std::string("Creative Voice File\x1a", 20) + std::string(12, '\0') +
                                   std::string("abc\0", 4));
    Start();
  }
  // A sample of the given bytes, as if loaded, with an area marked.
  void Have(const std::string& bytes) {
    // Only these bytes are overwritten: whatever the store held beyond them stays, and so does the
    // file name.
    for (size_t i = 0; i < bytes.size(); ++i) WriteByte(wv.ed.sample, int32_t(i), uint8_t(bytes[i]));
    wv.ed.sample.EditLen = int32_t(bytes.size());
    wv.ed.sample.EditFree = wv.ed.sample.StoreCapacity - wv.ed.sample.EditLen;
    // The end is exclusive: 2 to 5 covers bytes 2, 3 and 4. With a sample shorter than 5 bytes the
    // area reaches past its end.
    wv.ed.sample.AreaBegin = 2, wv.ed.sample.AreaEnd = 5;
    wv.ed.view.Pos = 3;
  }
  bool Command(CommandCode code, const std::string& events) {
    // With empty events, true means that the command never waited for input, so no dialog or
    // question held it up.
    return WithEvents(events, [&] { DispatchCommand(wv.ed, code); });
  }
  // A script's state line, while a command waits, reads these cells into `seen`.
  void WatchCells(int column, int row, int length) {
    wv.machine.describeState = [=, this] {
      // The text is copied while the dialog or message is still up; by the time the command
      // returns, the cells may show something else.
      seen = wv.TextAt(column, row, length, TextNormal);
      return std::string("{}");
    };
  }
  std::string seen;
};

TEST_F(FileCommands, LoadEmptiesTheSampleAndReadsTheChosenFile) {
  Have("a much longer old sample");
  ASSERT_TRUE(Command('l', "text ten.raw\nkey ENTER\n"));
  EXPECT_EQ(wv.ed.sample.FileName, "ten.raw");
  EXPECT_EQ(wv.ed.sample.EditLen, 10);
  EXPECT_EQ(wv.ed.sample.EditFree, wv.ed.sample.StoreCapacity - 10);
  // Bytes 10 and 11 held "ge" of the old 24-byte sample. Reading two bytes past the new end shows
  // that a load clears the old sample to 0x80.
  EXPECT_EQ(StoreBytes(0, 12), std::string("0123456789\x80\x80"));
  EXPECT_EQ(wv.ed.sample.AreaBegin, -1);
  EXPECT_EQ(wv.ed.sample.AreaEnd, -1);
  EXPECT_EQ(wv.ed.view.ViewBegin, 0);
}

TEST_F(FileCommands, MergeAppendsAnUnwrappedVoiceFileAndKeepsTheMarks) {
  Have("xyz");
  ASSERT_TRUE(Command('y', "text voice.voc\nkey ENTER\n"));
  EXPECT_EQ(wv.ed.sample.FileName, "noname") << "the sample is not the merged file";
  EXPECT_EQ(wv.ed.sample.EditLen, 6);
  EXPECT_EQ(StoreBytes(0, 6), "xyzabc");
  EXPECT_EQ(wv.ed.sample.AreaBegin, 2);
  EXPECT_EQ(wv.ed.sample.AreaEnd, 5);
  EXPECT_EQ(wv.ed.view.Pos, 3);
}

TEST_F(FileCommands, CancellingTheDialogChangesNothing) {
  Have("xyz");
  // The area set above matters for 'b', which opens no dialog without one.
  for (CommandCode code : {'l', 'y', 's', 'b'}) {
    ASSERT_TRUE(Command(code, "key ESC\n"));
    EXPECT_EQ(wv.ed.sample.FileName, "noname");
    EXPECT_EQ(wv.ed.sample.EditLen, 3);
  }
}

TEST_F(FileCommands, SaveWritesANewFileOrReplacesAConfirmedOne) {
  Have("new bytes");
  ASSERT_TRUE(Command('s', "text out.raw\nkey ENTER\n"));
  EXPECT_EQ(dir.ReadFile("out.raw"), "new bytes");
  EXPECT_EQ(wv.ed.sample.FileName, "out.raw");
  // The last key answers the overwrite question. After a no, both the file and the sample's name
  // must stay as they were.
  ASSERT_TRUE(Command('s', "text ten.raw\nkey ENTER\nkey n\n"));
  EXPECT_EQ(dir.ReadFile("ten.raw"), "0123456789");
  EXPECT_EQ(wv.ed.sample.FileName, "out.raw");
  ASSERT_TRUE(Command('s', "text ten.raw\nkey ENTER\nkey y\n"));
  EXPECT_EQ(dir.ReadFile("ten.raw"), "new bytes");
  // The exact list also shows that replacing a file leaves no extra file behind.
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"out.raw", "ten.raw", "voice.voc"}));
}

TEST_F(FileCommands, SaveBlockWritesTheAreaAndRefusesWithoutOne) {
  // The load is here for the name alone: the next line replaces the bytes but keeps "voice.voc" as
  // the file to reload.
  ASSERT_TRUE(Command('l', "text voice.voc\nkey ENTER\n"));
  Have("0123456789");
  ASSERT_TRUE(Command('b', "text block.raw\nkey ENTER\n"));
  EXPECT_EQ(dir.ReadFile("block.raw"), "234");
  EXPECT_EQ(wv.ed.sample.FileName, "voice.voc") << "the sample is not the block";
  // Reloading reads the sample's own file, not the block.
  ASSERT_TRUE(Command('o', ""));
  EXPECT_EQ(wv.ed.sample.EditLen, 3);
  EXPECT_EQ(StoreBytes(0, 3), "abc");
  wv.ed.sample.AreaBegin = wv.ed.sample.AreaEnd = -1;
  EXPECT_TRUE(Command('b', "")) << "the dialog opened without an area";
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"block.raw", "ten.raw", "voice.voc"}));
}

TEST_F(FileCommands, LoadOriginalReloadsTheWholeFileIntoTheWholeRoom) {
  ASSERT_TRUE(Command('l', "text ten.raw\nkey ENTER\n"));
  Have("some edited bytes");
  // A wrong free count shows that a reload works it out anew from the capacity instead of
  // adjusting the old one.
  wv.ed.sample.EditFree = 2;
  ASSERT_TRUE(Command('o', ""));
  EXPECT_EQ(wv.ed.sample.EditLen, 10);
  EXPECT_EQ(wv.ed.sample.EditFree, wv.ed.sample.StoreCapacity - 10);
  // Unlike a load, a reload does not clear the store: bytes 10 to 16 are still the tail of the 17
  // edited bytes.
  EXPECT_EQ(StoreBytes(0, 17), "0123456789d bytes");
  EXPECT_EQ(wv.ed.sample.AreaBegin, 2);
  EXPECT_EQ(wv.ed.view.Pos, 3);
}

TEST_F(FileCommands, LoadOriginalOfAShorterFileBringsTheMarksInside) {
  ASSERT_TRUE(Command('l', "text ten.raw\nkey ENTER\n"));
  Have("a sample longer than the file");
  wv.ed.sample.AreaBegin = 4, wv.ed.sample.AreaEnd = 20;
  ASSERT_TRUE(Command('o', ""));
  EXPECT_EQ(wv.ed.sample.EditLen, 10);
  EXPECT_EQ(wv.ed.sample.AreaBegin, 4);
  EXPECT_EQ(wv.ed.sample.AreaEnd, 10);
  // Both marks lie beyond the 10 bytes, so both move to 10: an empty area at the end, not the -1
  // of no area.
  wv.ed.sample.AreaBegin = 12, wv.ed.sample.AreaEnd = 15;
  ASSERT_TRUE(Command('o', ""));
  EXPECT_EQ(wv.ed.sample.AreaBegin, 10);
  EXPECT_EQ(wv.ed.sample.AreaEnd, 10);
}

TEST_F(FileCommands, LoadOriginalOfNonameDoesNothing) {
  Have("xyz");
  const std::string console = wv.Console();
  ASSERT_TRUE(Command('o', ""));
  EXPECT_EQ(wv.ed.sample.EditLen, 3);
  // An unchanged console means that no file error was reported either.
  EXPECT_EQ(wv.Console(), console);
}

TEST_F(FileCommands, LoadOriginalOfAVanishedFileKeepsTheSampleAndReportsTwice) {
  ASSERT_TRUE(Command('l', "text ten.raw\nkey ENTER\n"));
  Have("edited");
  std::filesystem::remove(dir / "ten.raw");
  const std::string console = wv.Console();
  // The single key answers the first report, and the script runs out at the second.
  EXPECT_FALSE(Command('o', "key SPACE\n")) << "a second key wait was expected";
  ASSERT_TRUE(Command('o', "key SPACE\nkey SPACE\n"));
  EXPECT_EQ(wv.ed.sample.EditLen, 6);
  EXPECT_EQ(wv.ed.sample.EditFree, wv.ed.sample.StoreCapacity - 6);
  EXPECT_EQ(StoreBytes(0, 6), "edited");
  EXPECT_EQ(wv.ed.sample.FileName, "ten.raw");
  EXPECT_EQ(wv.Console(),
            console + "\n\nFILE ERROR!\nPress a key...\n" + "\n\nFILE ERROR!\nPress a key...\n");
}

TEST_F(FileCommands, AFailedSaveKeepsTheOldFile) {
  Have("a longer sample than the room on the disk");
  wv.machine.dos.diskRoom = 10;
  // The y accepts the overwrite and the space dismisses the error: 41 bytes do not fit in a room
  // of 10.
  ASSERT_TRUE(Command('s', "text ten.raw\nkey ENTER\nkey y\nkey SPACE\n"));
  EXPECT_EQ(dir.ReadFile("ten.raw"), "0123456789");
  EXPECT_EQ(wv.ed.sample.FileName, "noname") << "the sample was not saved under the name";
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"ten.raw", "voice.voc"}));
}

// CTRL-S writes the whole sample to the file it came from without a dialog,
// there although the dialogs have moved the current directory since; CTRL-O
// is the load dialog.
TEST_F(FileCommands, SaveUnderItsNameWritesTheFileItCameFrom) {
  std::filesystem::create_directory(dir / "sub");
  dir.WriteFile("sub/ten.raw", "abcdefghij");
  // The first name enters the directory, the second loads from it. Both directories hold a
  // ten.raw, so only the contents tell which one was read.
  ASSERT_TRUE(Command(kKeyCtrlO, "text sub\nkey ENTER\ntext ten.raw\nkey ENTER\n"));
  EXPECT_EQ(wv.ed.sample.FileName, "ten.raw");
  EXPECT_EQ(StoreBytes(0, 10), "abcdefghij");
  ASSERT_TRUE(Command('l', "text ..\nkey ENTER\nkey ESC\n"));  // a dialog left in another directory
  ASSERT_TRUE(Command('t', ""));
  // The 't' command must have changed the sample, or the check after the save would prove nothing.
  ASSERT_TRUE(SampleChanged(wv.ed.undo));
  ASSERT_TRUE(Command(kKeyCtrlS, "")) << "it waited for input";
  // The 10 loaded bytes and the 10000 that 't' added.
  EXPECT_EQ(dir.ReadFile("sub/ten.raw").size(), 10010u);
  EXPECT_EQ(dir.ReadFile("ten.raw"), "0123456789");
  EXPECT_EQ(wv.ed.sample.FileName, "ten.raw");
  EXPECT_FALSE(SampleChanged(wv.ed.undo));
  // An undone load gives back the name and where its file lies.
  ASSERT_TRUE(Command(kKeyCtrlO, "text voice.voc\nkey ENTER\n"));
  ASSERT_TRUE(Command(kKeyCtrlZ, ""));
  ASSERT_TRUE(Command('t', ""));
  ASSERT_TRUE(Command(kKeyCtrlS, ""));
  // The undo brought back the 10010-byte sample, and the second 't' added another 10000.
  EXPECT_EQ(dir.ReadFile("sub/ten.raw").size(), 20010u);
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"sub", "ten.raw", "voice.voc"}));
}

TEST_F(FileCommands, SaveUnderItsNameAsksForANameWhenThereIsNoFile) {
  Have("new bytes");
  ASSERT_TRUE(Command(kKeyCtrlS, "text out.raw\nkey ENTER\n"));  // "noname"
  EXPECT_EQ(dir.ReadFile("out.raw"), "new bytes");
  EXPECT_EQ(wv.ed.sample.FileName, "out.raw");
  wv.ed.sample.FileName = "notfound";  // as a start-up file that could not be read leaves it
  // Must be set before the command runs, since the script's state line reads the cells during it.
  // The dialog's title starts at column 26 of row 4.
  WatchCells(26, 4, 9);
  ASSERT_TRUE(Command(kKeyCtrlS, "state .state\nkey ESC\n"));
  EXPECT_EQ(seen, "Save file");
  EXPECT_FALSE(std::filesystem::exists(dir / "notfound"));
}

TEST_F(FileCommands, SaveUnderItsNameThatFailsSaysSoAndKeepsTheOldFile) {
  ASSERT_TRUE(Command('l', "text ten.raw\nkey ENTER\n"));
  // Makes the sample 10010 bytes, too many for the room of 10 set next.
  ASSERT_TRUE(Command('t', ""));
  wv.machine.dos.diskRoom = 10;
  // The message has 27 characters and is centred, so it starts at column 40 - 27 / 2 = 27.
  WatchCells(27, 14, 27);
  ASSERT_TRUE(Command(kKeyCtrlS, "state .state\nkey SPACE\n"));
  EXPECT_EQ(seen, "Write error! Press a key...");
  EXPECT_EQ(dir.ReadFile("ten.raw"), "0123456789");
  // A failed save must leave the sample marked as changed, since its edits are not on disk.
  EXPECT_TRUE(SampleChanged(wv.ed.undo));
}

}  // namespace
}  // namespace wv
