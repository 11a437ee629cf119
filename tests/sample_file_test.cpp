/*
 * Reads sample files into the store and writes the sample, or its marked block, back to disk,
 * checking each result in full. A test sets the file name and the sample's lengths by hand, then
 * makes the call; where a message is expected, the call runs under a script whose SPACE answers
 * it. Afterwards the return value, the lengths, the stored bytes and the message's cells on the
 * screen are compared, and for writes the directory's files as well.
 */
#include "files/sample_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/file_fixture.h"

namespace wv {
namespace {

using testing::InScratchDirectory;

constexpr const char* kTooBig = "File too big, rest not loaded! Press a key...";
constexpr const char* kReadError = "Read error! Press a key...";
constexpr const char* kWriteError = "Write error! Press a key...";

// count bytes counting up from first.
std::string Ramp(int count, int first = 0) {
  // The values wrap after 255: Ramp(10, 250) is 250 to 255, then 0 to 3.
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += char(first + i);
  return bytes;
}

// A voice file of the assumed layout: signature, 1Ah, 12 header bytes, then
// the data with the terminator block as its last byte.
std::string VoiceFile(const std::string& signature, int dataAndTerminator) {
  // The 19 characters of the usual signature, the 1Ah and the 12 bytes make a header of 32. With
  // 101 bytes after it the file has 133, of which 100 are data.
  std::string header = signature + "\x1a" + std::string(12, '\x01');
  return header + Ramp(dataAndTerminator, 100);
}

class SampleFile : public InScratchDirectory {
 protected:
  void SetUp() override { Start(); }
  // The message box's text as it stands, in the cells a message of that
  // length takes.
  std::string MessageShown(const std::string& text) {
    // Messages are centred on column 40 of row 14: one of 26 characters begins at column 27.
    return wv.TextAt(40 - int(text.size()) / 2, 14, int(text.size()), TextNormal);
  }
};

// A voice file loses its 32 header bytes and the last byte read. That byte goes even when the room
// ran out before the terminator, so a room of 50 keeps 49 data bytes, while a plain file keeps as
// many as fit. A voice file with no data behind its header adds nothing and is no error.
TEST_F(SampleFile, ReadsPlainAndVoiceFilesByteForByteWithinTheFreeRoom) {
  const std::string voice133 = VoiceFile("Creative Voice File", 101);
  struct Case {
    const char* what;
    std::string contents;
    int32_t editLen;    // bytes already in the sample
    int32_t editFree;   // -1: the whole free room
    std::string added;  // the bytes expected after the old ones
    const char* message;
  } cases[] = {
      {"empty file", "", 0, -1, "", nullptr},
      {"plain 10 bytes", Ramp(10, 250), 0, -1, Ramp(10, 250), nullptr},
      {"voice file shorter than 32 bytes", VoiceFile("Creative Voice File", 0).substr(0, 25), 0, -1, "",
       nullptr},
      {"voice signature alone", "Creative Voice File", 0, -1, "", nullptr},
      {"voice file of exactly 33 bytes", VoiceFile("Creative Voice File", 1), 0, -1, "", nullptr},
      {"voice file of 133 bytes", voice133, 0, -1, voice133.substr(32, 100), nullptr},
      {"signature in other letter case", VoiceFile("Creative voice File", 101), 0, -1,
       VoiceFile("Creative voice File", 101), nullptr},
      // Containers other than sound ones name nothing.
      {"a RIFF that is no WAVE", "RIFF\x0c\0\0\0AVI " + Ramp(8), 0, -1, "RIFF\x0c\0\0\0AVI " + Ramp(8),
       nullptr},
      {"a FORM that is no sound", "FORM\x0c\0\0\0ILBM" + Ramp(8), 0, -1, "FORM\x0c\0\0\0ILBM" + Ramp(8),
       nullptr},
      {"voice file merged onto a sample", voice133, 50, -1, voice133.substr(32, 100), nullptr},
      {"plain file larger than the room", Ramp(10), 0, 4, Ramp(4), kTooBig},
      {"plain file that just fits", Ramp(10), 7, 10, Ramp(10), nullptr},
      {"voice file larger than the room", voice133, 0, 50, voice133.substr(32, 49), kTooBig},
      // The header takes only the room there is; the data follows on from there.
      {"voice file in a room under 32 bytes", voice133, 0, 20, voice133.substr(20, 19), kTooBig},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.WriteFile("in.raw", c.contents);
    wv.ed.sample.EditLen = c.editLen;
    wv.ed.sample.EditFree = c.editFree < 0 ? wv.ed.sample.StoreCapacity - c.editLen : c.editFree;
    // The view starts off zero so that its reset shows; the area and the position get values of
    // their own because a read must leave them alone.
    wv.ed.view.ViewBegin = 3;
    wv.ed.sample.AreaBegin = 1, wv.ed.sample.AreaEnd = 2, wv.ed.view.Pos = 1;
    const std::string before = StoreBytes(0, c.editLen);
    const int32_t freeBefore = wv.ed.sample.EditFree;
    wv.ed.sample.FileName = "in.raw";
    // Reads return 0 or -1, so -2 shows a result that was never set.
    int16_t result = -2;
    // Without an expected message the script is empty, so a call that waits for a key fails here.
    ASSERT_TRUE(WithEvents(c.message ? "key SPACE\n" : "", [&] { result = ReadSampleFile(wv.ed.files); }))
        << "waited for a key";
    // A file cut short for lack of room still counts as read.
    EXPECT_EQ(result, 0);
    const int32_t added = int32_t(c.added.size());
    EXPECT_EQ(wv.ed.sample.EditLen, c.editLen + added);
    EXPECT_EQ(wv.ed.sample.EditFree, freeBefore - added);
    EXPECT_EQ(StoreBytes(0, c.editLen), before);
    EXPECT_EQ(StoreBytes(c.editLen, added), c.added);
    EXPECT_EQ(wv.ed.view.ViewBegin, 0);
    EXPECT_EQ(wv.ed.view.ViewEnd, wv.ed.sample.EditLen);
    EXPECT_EQ(wv.ed.sample.AreaBegin, 1);
    EXPECT_EQ(wv.ed.sample.AreaEnd, 2);
    EXPECT_EQ(wv.ed.view.Pos, 1);
    if (c.message) {
      EXPECT_EQ(MessageShown(c.message), c.message);
    }
  }
}

// A directory is treated like a missing file: both give -1 and leave the sample's lengths and the
// view as they were. The view's end of 2 differs from the length of 5, so a view reset to the
// whole sample would show.
TEST_F(SampleFile, AFileThatCannotBeOpenedChangesNothingAndSaysSo) {
  std::filesystem::create_directory(dir / "sub");
  for (const char* name : {"missing.raw", "sub"}) {
    wv.ed.sample.EditLen = 5;
    wv.ed.sample.EditFree = 7;
    wv.ed.view.ViewBegin = 1, wv.ed.view.ViewEnd = 2;
    wv.ed.sample.FileName = name;
    int16_t result = 0;
    ASSERT_TRUE(WithEvents("key SPACE\n", [&] { result = ReadSampleFile(wv.ed.files); }));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(MessageShown(kReadError), kReadError);
    EXPECT_EQ(wv.ed.sample.EditLen, 5);
    EXPECT_EQ(wv.ed.sample.EditFree, 7);
    EXPECT_EQ(wv.ed.view.ViewEnd, 2);
  }
}

// Reading process memory from address 0 fails at once: a read error in the
// middle of a file that did open.
TEST_F(SampleFile, AReadErrorAfterOpeningIsShownAndKeepsWhatArrived) {
  if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem here";
  wv.ed.sample.FileName = "/proc/self/mem";
  int16_t result = -2;
  ASSERT_TRUE(WithEvents("key SPACE\n", [&] { result = ReadSampleFile(wv.ed.files); }));
  // Only a failed opening gives -1. Once the file is open, an error ends the reading with 0 and
  // the bytes so far, here none.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(wv.ed.sample.EditLen, 0);
  EXPECT_EQ(MessageShown(kReadError), kReadError);
}

// The block's end is exclusive: 100 to 200 writes 100 bytes, the first being 7 + 100 = 107. An
// empty area, or none at all (-1, -1), still writes a file, with nothing in it.
TEST_F(SampleFile, WritesTheSampleOrTheBlockHeaderless) {
  dir.WriteFile("in.raw", Ramp(300, 7));
  wv.ed.sample.FileName = "in.raw";
  ASSERT_EQ(ReadSampleFile(wv.ed.files), 0);
  struct Case {
    int32_t editLen, areaBegin, areaEnd;
    bool block;
    std::string expected;
  } cases[] = {
      {300, -1, -1, false, Ramp(300, 7)}, {0, -1, -1, false, ""},  {300, 100, 200, true, Ramp(100, 107)},
      {300, 150, 150, true, ""},          {300, -1, -1, true, ""},
  };
  for (const Case& c : cases) {
    wv.ed.sample.EditLen = c.editLen;
    wv.ed.sample.AreaBegin = c.areaBegin, wv.ed.sample.AreaEnd = c.areaEnd;
    wv.ed.sample.FileName = "out.raw";
    // The old text is longer than the empty results, so a file that was not cut to its new length
    // would show.
    dir.WriteFile("out.raw", "old contents");
    EXPECT_EQ(c.block ? WriteBlockFile(wv.ed.files) : WriteSampleFile(wv.ed.files), 0);
    EXPECT_EQ(dir.ReadFile("out.raw"), c.expected) << c.areaBegin << " " << c.areaEnd;
    // No temporary file may stay behind.
    EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"in.raw", "out.raw"}));
  }
}

// The sample needs 200 bytes: a room of 150 fails partway, a room of 0 at once, and the last case
// has no directory to write to. The old file is longer than the sample and of one letter, so even
// a partial overwrite would be seen.
TEST_F(SampleFile, ASaveThatCannotFinishLeavesTheOldFileAndSaysSo) {
  dir.WriteFile("in.raw", Ramp(200));
  wv.ed.sample.FileName = "in.raw";
  ASSERT_EQ(ReadSampleFile(wv.ed.files), 0);
  const std::string old(1000, 'o');
  struct Case {
    const char* name;
    int64_t diskRoom;
  } cases[] = {{"old.raw", 150}, {"old.raw", 0}, {"nodir/new.raw", -1}};
  for (const Case& c : cases) {
    dir.WriteFile("old.raw", old);
    wv.ed.sample.FileName = c.name;
    wv.machine.dos.diskRoom = c.diskRoom;
    // Starts as success, so that the -1 has to come from the call.
    int16_t result = 0;
    ASSERT_TRUE(WithEvents("key SPACE\n", [&] { result = WriteSampleFile(wv.ed.files); }));
    EXPECT_EQ(result, -1) << c.name;
    EXPECT_EQ(MessageShown(kWriteError), kWriteError);
    EXPECT_EQ(dir.ReadFile("old.raw"), old);
    EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"in.raw", "old.raw"}));
    EXPECT_EQ(StoreBytes(0, 200), Ramp(200));
  }
}

TEST_F(SampleFile, AFullStoreRoundTripsAcrossPages) {
  const int32_t size = wv.ed.sample.StoreCapacity;
  std::string bytes(size_t(size), '\0');
  // The term i * 7 repeats every 256 bytes, which would make all 64K pages alike. Adding the page
  // number sets them apart: offset 0 holds 0, offset 65536 holds 1, so pages stored in the wrong
  // order are noticed.
  for (int32_t i = 0; i < size; ++i) bytes[size_t(i)] = char((i * 7 + i / 65536) & 0xFF);
  // Four bytes more than the store holds bring up the message about a file too big, which the
  // SPACE below answers.
  dir.WriteFile("big.raw", bytes + "more");
  wv.ed.sample.FileName = "big.raw";
  ASSERT_TRUE(WithEvents("key SPACE\n", [&] { ReadSampleFile(wv.ed.files); }));
  EXPECT_EQ(wv.ed.sample.EditLen, size);
  EXPECT_EQ(wv.ed.sample.EditFree, 0);
  wv.ed.sample.FileName = "copy.raw";
  ASSERT_EQ(WriteSampleFile(wv.ed.files), 0);
  // Compared as a truth value, so that a mismatch does not print both files whole.
  EXPECT_TRUE(dir.ReadFile("copy.raw") == bytes);
}

}  // namespace
}  // namespace wv
