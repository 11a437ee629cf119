#include "ui/file_selector.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "machine/code_page_437.h"
#include "tests/file_fixture.h"
#include "ui/message_box.h"

namespace wv {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

constexpr const char* kOverwriteQuestion = "Write over existing file (Y/N)?";

// A list row as laid out by hand: the name, blanks, then the size text.
std::string Row(std::string name, size_t blanks, const char* size) {
  return name.append(blanks, ' ').append(size);
}

class FileSelector : public testing::InScratchDirectory {
 protected:
  void SetUp() override { Start(); }
  // The dialog run on the events; "(waited)" when it wanted more of them.
  std::optional<std::string> Select(const std::string& events, bool writing = false) {
    std::optional<std::string> chosen;
    if (!WithEvents(events, [&] { chosen = SelectFile(wv.ed.ui, "Load file", writing, state); }))
      return "(waited)";
    return chosen;
  }
  Names ListNames() const {
    Names names;
    for (const FileListEntry& e : state.FileList) names.push_back(e.name);
    return names;
  }
  void MakeFiles(int count, const std::string& prefix = "f") {
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%s%03d.raw", prefix.c_str(), i);
      dir.WriteFile(name, "");
    }
  }
  std::string Here() const { return fs::current_path().string(); }
  std::string Scratch(const std::string& sub = "") const { return fs::canonical(dir / sub).string(); }
  const FileSelectorState& dialog() const { return state; }
  FileSelectorState state;  // the dialog as it ended
};

TEST_F(FileSelector, OpensWithAllFilesSelectedInTheCurrentDirectory) {
  EXPECT_EQ(Select("key ESC\n"), std::nullopt);
  EXPECT_EQ(wv.TextAt(26, 4, 9, TextNormal), "Load file");
  EXPECT_EQ(wv.TextAt(26, 6, 30, TextNormal), Row(Scratch(), 30, "").substr(0, 30));
  EXPECT_EQ(wv.TextAt(26, 8, 3, TextNormal), "*.*");
  EXPECT_EQ(dialog().nameCursor, -1);
}

TEST_F(FileSelector, NameFieldEditing) {
  struct Case {
    const char* keys;
    const char* name;
    int16_t cursor;
  } cases[] = {
      {"key x\n", "x", 1},
      {"key END\n", "*.*", 3},
      {"key END\nkey BACKSPACE\nkey BACKSPACE\nkey x\n", "*x", 2},
      {"key HOME\nkey DEL\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey y\n", ".*y", 3},
      {"key LEFT\n", "*.*", 0},
      {"text abc\nkey LEFT\nkey LEFT\nkey z\n", "azbc", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Select(std::string(c.keys) + "key ESC\n"), std::nullopt) << c.keys;
    EXPECT_EQ(dialog().NameField, c.name) << c.keys;
    EXPECT_EQ(dialog().nameCursor, c.cursor) << c.keys;
  }
  // The field shows the name and marks the cursor's cell.
  Select("text abc\nkey LEFT\nkey ESC\n");
  EXPECT_EQ(wv.TextAt(26, 8, 2, TextInverse), "ab");
  EXPECT_EQ(wv.TextAt(28, 8, 1, TextNormal), "c");
}

TEST_F(FileSelector, AWildcardPatternListsDirectoriesAndOnlyMatchingFiles) {
  for (const char* name : {"b.raw", "A.RAW", "c.wav", ".hidden.raw"}) dir.WriteFile(name, "123");
  fs::create_directory(dir / "sub.wav");
  fs::create_directory(dir / "z");
  EXPECT_EQ(Select("text *.raw\nkey ENTER\nkey ESC\n"), std::nullopt);
  EXPECT_EQ(ListNames(), (Names{".", "..", "sub.wav", "z", "A.RAW", "b.raw"}));
  EXPECT_EQ(wv.TextAt(26, 10, 22, TextInverse), Row(".", 16, "<DIR>"));
  EXPECT_EQ(wv.TextAt(26, 14, 22, TextInverse), Row("A.RAW", 16, "3"));
  EXPECT_EQ(Select("text *.voc\nkey ENTER\nkey ESC\n"), std::nullopt);
  EXPECT_EQ(ListNames(), (Names{".", "..", "sub.wav", "z"}));
}

TEST_F(FileSelector, ReadingReturnsAFileChosenFromTheListOrTyped) {
  for (const char* name : {"a.raw", "b.raw", "only.voc"}) dir.WriteFile(name, "");
  EXPECT_EQ(Select("key DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey ENTER\n"), "b.raw");
  EXPECT_EQ(Select("text a.raw\nkey ENTER\n"), "a.raw");
  EXPECT_EQ(Select("text a.raw\nkey TAB\n"), "a.raw");
  // A pattern that finds one file stands for that file's name.
  EXPECT_EQ(Select("text *.voc\nkey ENTER\n"), "only.voc");
  // A name typed whole finds the file the listing hides.
  dir.WriteFile(".secret", "");
  EXPECT_EQ(Select("text .secret\nkey ENTER\n"), ".secret");
}

TEST_F(FileSelector, DirectoriesAreEnteredAndDotDotGoesUp) {
  fs::create_directory(dir / "sub dir");
  dir.WriteFile("sub dir/inner.raw", "");
  EXPECT_EQ(Select("text sub dir\nkey ENTER\nkey ESC\n"), std::nullopt);
  EXPECT_EQ(dialog().RememberedDirectory, Scratch("sub dir"));
  EXPECT_EQ(Here(), Scratch("sub dir"));
  EXPECT_EQ(ListNames(), (Names{".", "..", "inner.raw"}));
  // ".." is the second entry: the cursor keys reach it.
  EXPECT_EQ(Select("key DOWN\nkey DOWN\nkey ENTER\nkey ESC\n"), std::nullopt);
  EXPECT_EQ(Here(), Scratch());
  EXPECT_EQ(dialog().NameField, "*.*");
  EXPECT_EQ(Select("key DOWN\nkey END\nkey ENTER\nkey END\nkey ENTER\n"), "inner.raw");
  EXPECT_EQ(Here(), Scratch("sub dir"));
}

TEST_F(FileSelector, NamesEndingInASeparatorGoToTheRootAndDrivesFailSilently) {
  for (const char* name : {"/", "anything\\"}) {
    fs::current_path(dir.Path());
    EXPECT_EQ(Select(std::string("text ") + name + "\nkey ENTER\nkey ESC\n"), std::nullopt);
    EXPECT_EQ(dialog().RememberedDirectory, "/");
    EXPECT_EQ(Here(), "/");
  }
  fs::current_path(dir.Path());
  EXPECT_EQ(Select("text X:\nkey ENTER\nkey ESC\n"), std::nullopt);
  EXPECT_EQ(Here(), Scratch());
  EXPECT_EQ(dialog().NameField, "*.*");
  EXPECT_EQ(dialog().driveCount, 0);
  EXPECT_EQ(ListNames(), (Names{".", ".."}));
}

TEST_F(FileSelector, WritingAsksBeforeOverwritingAndTakesNewNames) {
  dir.WriteFile("old.raw", "");
  struct Case {
    const char* events;
    std::optional<std::string> chosen;
    bool asked;
  } cases[] = {
      {"text old.raw\nkey ENTER\nkey y\n", "old.raw", true},
      {"text old.raw\nkey ENTER\nkey Y\n", "old.raw", true},
      {"text old.raw\nkey ENTER\nkey n\n", std::nullopt, true},
      {"text old.raw\nkey ENTER\nkey ENTER\n", std::nullopt, true},
      {"text new.raw\nkey ENTER\n", "new.raw", false},
      {"key ESC\n", std::nullopt, false},
      // A drive is never taken for a file name.
      {"text X:\nkey ENTER\nkey ESC\n", std::nullopt, false},
  };
  for (const Case& c : cases) {
    ShowMessage(wv.ed.ui, "                               ");
    EXPECT_EQ(Select(c.events, true), c.chosen) << c.events;
    EXPECT_EQ(wv.TextAt(25, 14, 31, TextNormal) == kOverwriteQuestion, c.asked) << c.events;
  }
  EXPECT_EQ(DirectoryNames(), Names{"old.raw"});
}

// With one drive, the start-up drive, writing opens where the last dialog
// ended, as reading does.
TEST_F(FileSelector, DialogsOpenWhereTheLastOneEnded) {
  fs::create_directory(dir / "sub");
  EXPECT_EQ(Select("text sub\nkey ENTER\nkey ESC\n", false), std::nullopt);
  EXPECT_EQ(Select("key ESC\n", true), std::nullopt);
  EXPECT_EQ(dialog().RememberedDirectory, Scratch("sub"));
  EXPECT_EQ(Select("text ..\nkey ENTER\nkey ESC\n", true), std::nullopt);
  EXPECT_EQ(Select("key ESC\n", false), std::nullopt);
  EXPECT_EQ(dialog().RememberedDirectory, Scratch());
}

TEST_F(FileSelector, PageKeysMoveThirteenAndScrollAtTheEnd) {
  MakeFiles(30);  // 32 entries with "." and ".."
  EXPECT_EQ(Select("key PGDN\nkey PGDN\nkey ESC\n"), std::nullopt);
  EXPECT_EQ(dialog().selection, 13);
  EXPECT_EQ(dialog().top, 0);
  EXPECT_EQ(wv.TextAt(26, 23, 7, TextNormal), "f011.ra");
  EXPECT_EQ(Select("key PGDN\nkey PGDN\nkey PGDN\nkey ESC\n"), std::nullopt);
  EXPECT_EQ(dialog().selection, 26);
  EXPECT_EQ(dialog().top, 13);
  EXPECT_EQ(wv.TextAt(26, 23, 7, TextNormal), "f024.ra");
  EXPECT_EQ(wv.TextAt(26, 10, 7, TextInverse), "f011.ra");
  // Thumb from line 80 + 112 * 13 / 32 to line 80 + 112 * 27 / 32.
  EXPECT_EQ(wv.Pixel(404, 124), kLightGrey);
  EXPECT_EQ(wv.Pixel(404, 125), kBlue);
  EXPECT_EQ(wv.Pixel(404, 174), kBlue);
  EXPECT_EQ(wv.Pixel(404, 175), kLightGrey);
  EXPECT_EQ(Select("key PGDN\nkey END\nkey PGDN\nkey ESC\n"), std::nullopt);
  EXPECT_EQ(dialog().selection, 31);
  EXPECT_EQ(Select("key PGDN\nkey HOME\nkey UP\nkey PGUP\nkey ESC\n"), std::nullopt);
  EXPECT_EQ(dialog().selection, 0);
  // Every pass starts at the top again.
  EXPECT_EQ(Select("key PGDN\nkey PGDN\nkey TAB\nkey ESC\n"), std::nullopt);
  EXPECT_EQ(dialog().selection, 0);
}

TEST_F(FileSelector, AFullDirectoryShowsTheFirst255Entries) {
  MakeFiles(300);
  EXPECT_EQ(Select("key ESC\n"), std::nullopt);
  ASSERT_EQ(dialog().FileList.size(), 255u);
  EXPECT_EQ(dialog().FileList.back().name, "f252.raw");
}

TEST_F(FileSelector, LongNamesAreCutInTheRowButChosenWhole) {
  const std::string name = "a rather long sample name.raw";
  dir.WriteFile(name, std::string(1234, 'x'));
  EXPECT_EQ(Select("key DOWN\nkey DOWN\nkey DOWN\nkey ESC\n"), std::nullopt);
  EXPECT_EQ(wv.TextAt(26, 12, 22, TextNormal), "a rather long sam 1234");
  EXPECT_EQ(Select("key DOWN\nkey DOWN\nkey DOWN\nkey ENTER\n"), name);
}

// Names are UTF-8; the list, the directory line and the name field show
// them one cell a character in the PC's set, '?' for what it lacks.
TEST_F(FileSelector, NamesInAnyLanguageShowAsThePcsCharacters) {
  fs::create_directory(dir / "M\xC3\xBCll");  // Müll
  fs::current_path(dir / "M\xC3\xBCll");
  for (const char* name : {"caf\xC3\xA9.raw", "\xCE\xA9\xE2\x94\xBC\xC3\x9F.raw", "\xE9\x9F\xB3\xFF.raw",
                           "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA9\xC3\xA8\xC3\xB1"
                           "\xC3\xA7\xC3\xA5\xC3\xA6\xC3\xB8\xC2\xBF\xC2\xA1\xC2\xA7\xC2\xB6.raw"})
    dir.WriteFile(std::string("M\xC3\xBCll/") + name, "12");
  // The directory line shows as much of the path as it has room for.
  EXPECT_EQ(Select("key ESC\n"), std::nullopt);
  const std::string directory = ShownInCp437(Scratch("M\xC3\xBCll")).substr(0, 30);
  EXPECT_EQ(wv.TextAt(26, 6, int(directory.size()), TextNormal), directory);
  // Sorted by their bytes, after "." and "..".
  EXPECT_EQ(wv.TextAt(26, 12, 22, TextInverse), Row("caf\x82.raw", 13, "2"));
  // 18 characters (ø is none of the set) and ".raw": cut at a character, not a byte.
  EXPECT_EQ(wv.TextAt(26, 13, 22, TextInverse),
            "\x84\x94\x81\x8E\x99\x9A\xE1\x82\x8A\xA4\x87\x86\x91?\xA8\xAD\x15\x14.r 2");
  EXPECT_EQ(wv.TextAt(26, 14, 22, TextInverse), Row("\xEA\xC5\xE1.raw", 14, "2"));
  EXPECT_EQ(wv.TextAt(26, 15, 22, TextInverse), Row("??.raw", 15, "2"));
}

// A typed character goes in as its UTF-8, one cell whatever its bytes, and
// goes again whole; a name chosen from the list keeps bytes no key types.
TEST_F(FileSelector, TheNameFieldEditsCharactersAndKeepsTheirBytes) {
  EXPECT_EQ(Select("text \xC3\xA4x\xC2\xA7\nkey LEFT\nkey BACKSPACE\nkey ESC\n"), std::nullopt);  // ä x §
  EXPECT_EQ(dialog().NameField, "\xC3\xA4\xC2\xA7");
  EXPECT_EQ(dialog().nameCursor, 1);
  EXPECT_EQ(wv.TextAt(26, 8, 1, TextInverse), "\x84");
  EXPECT_EQ(wv.TextAt(27, 8, 1, TextNormal), "\x15");  // the cursor's cell
  EXPECT_EQ(Select("text \xC3\xA4.raw\nkey END\nkey BACKSPACE\nkey HOME\nkey DEL\nkey ESC\n"), std::nullopt);
  EXPECT_EQ(dialog().NameField, ".ra");
  const std::string name = "\xE9\x9F\xB3\xFF.raw";
  dir.WriteFile(name, "");
  EXPECT_EQ(Select("key DOWN\nkey DOWN\nkey DOWN\nkey ENTER\n"), name);
  EXPECT_EQ(Select("text \xC3\xA4.raw\nkey ENTER\n", true), "\xC3\xA4.raw");
}

// A left click at the middle of a text cell: press and release.
std::string Click(int column, int row) {
  const std::string at = std::to_string(column * 8 + 4) + " " + std::to_string(row * 8 + 4);
  return "mouse " + at + " 1\nmouse " + at + " 0\n";
}
// A dialog opened by a press ends before its release: the next script
// begins with the button up.
const std::string kLetGo = "mouse 0 0 0\n";

TEST_F(FileSelector, TheMouseSelectsListEntriesAndOpensTheSelectedOne) {
  for (const char* name : {"a.raw", "b.raw"}) dir.WriteFile(name, "");
  // Rows 10 to 13: ".", "..", "a.raw", "b.raw".
  const std::string a = Click(30, 12), b = Click(45, 13), dotDot = Click(26, 11);
  EXPECT_EQ(Select(b + "key ESC\n"), std::nullopt);
  EXPECT_EQ(dialog().focus, 2);
  EXPECT_EQ(dialog().selection, 3);
  EXPECT_EQ(wv.TextAt(26, 13, 5, TextNormal), "b.raw");
  EXPECT_EQ(wv.TextAt(26, 12, 5, TextInverse), "a.raw");
  // A double click, or a click on the entry already selected, opens it.
  EXPECT_EQ(Select(kLetGo + b + b), "b.raw");
  EXPECT_EQ(Select(kLetGo + b + a + a), "a.raw");
  EXPECT_EQ(Select(kLetGo + b + "key UP\n" + a), "a.raw");
  EXPECT_EQ(Select(kLetGo + dotDot + dotDot + "key ESC\n"), std::nullopt);
  EXPECT_EQ(Here(), fs::canonical(dir / "..").string());
}

TEST_F(FileSelector, ClicksBesideTheEntriesChangeNothingAndTheNameFieldTakesTheFocusBack) {
  dir.WriteFile("a.raw", "");
  // Below the last entry, right of the rows, on the title, with the right button.
  const std::string beside =
      Click(30, 20) + Click(49, 12) + Click(30, 4) + "mouse 244 100 2\nmouse 244 100 0\n";
  EXPECT_EQ(Select(beside + "key ESC\n"), std::nullopt);
  EXPECT_EQ(dialog().focus, 1);
  EXPECT_EQ(dialog().nameCursor, -1);  // still selected: the next letter replaces it
  EXPECT_EQ(Select(Click(30, 12) + beside + "key ENTER\n"), "a.raw");
  EXPECT_EQ(Select(kLetGo + Click(30, 12) + Click(40, 8) + "text b.raw\nkey ENTER\nkey ESC\n"), std::nullopt);
  EXPECT_EQ(dialog().NameField, "b.raw");
}

// The second click of a double click on an existing file opens it; its
// release, or its drag, does not answer the question that follows.
TEST_F(FileSelector, TheOverwriteQuestionAfterADoubleClickWaitsForItsOwnAnswer) {
  dir.WriteFile("old.raw", "");
  const std::string doubleClick = kLetGo + Click(30, 12) + Click(30, 12);  // row 12: the first file
  const std::string draggedSecond =
      kLetGo + Click(30, 12) + "mouse 244 100 1\nmouse 260 100 1\nmouse 260 100 0\n";
  struct Case {
    std::string events;
    std::optional<std::string> chosen;
  } cases[] = {
      {doubleClick + "key y\n", "old.raw"},        {doubleClick + "key n\n", std::nullopt},
      {doubleClick + Click(10, 30), std::nullopt},  // a click of its own answers no
      {draggedSecond + "key Y\n", "old.raw"},      {doubleClick, "(waited)"},
  };
  for (const Case& c : cases) {
    ShowMessage(wv.ed.ui, "                               ");
    EXPECT_EQ(Select(c.events, true), c.chosen) << c.events;
    EXPECT_EQ(wv.TextAt(25, 14, 31, TextNormal), kOverwriteQuestion) << c.events;
  }
}

// Clicks land on the rows as shown, wherever the list is scrolled to.
TEST_F(FileSelector, ClicksFollowTheScrolledList) {
  MakeFiles(30);  // "." and ".." first
  EXPECT_EQ(Select("key PGDN\nkey PGDN\nkey PGDN\n" + Click(30, 10) + "key ESC\n"), std::nullopt);
  EXPECT_EQ(dialog().top, 13);
  EXPECT_EQ(dialog().selection, 13);
  EXPECT_EQ(Select("key PGDN\nkey PGDN\nkey PGDN\n" + Click(30, 23) + Click(30, 23)), "f024.raw");
}

TEST(FileListRow, RightAlignsTheSizeAndCutsLongNames) {
  struct Case {
    const char* name;
    int64_t size;
    std::string row;
  } cases[] = {
      {"A:", kDriveSize, Row("A:", 20, "")},
      {"..", kDirectorySize, Row("..", 15, "<DIR>")},
      {"x.raw", 0, Row("x.raw", 16, "0")},
      {"twelve.chars", 1234567890, "twelve.chars1234567890"},
      {"thirteen.char", 1234567890, "thirteen.ch 1234567890"},
      {"a long directory name", kDirectorySize, "a long directory <DIR>"},
  };
  for (const Case& c : cases) {
    const std::string sizeText = c.size == kDriveSize       ? "  "
                                 : c.size == kDirectorySize ? "<DIR>"
                                                            : std::to_string(c.size);
    const FileListEntry entry{c.name, int16_t(std::string(c.name).size() + sizeText.size()), c.size};
    EXPECT_EQ(FileListRow(entry), c.row);
  }
}

}  // namespace
}  // namespace wv
