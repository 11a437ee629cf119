#include "shell/desktop_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "shell/state_json.h"
#include "tests/file_fixture.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

std::string Ramp(int length, int step) {
  std::string bytes;
  for (int i = 0; i < length; ++i) bytes += char(uint8_t(i * step));
  return bytes;
}

// An editor that started with start.raw; other.raw lies beside it.
class DesktopInput : public testing::InScratchDirectory {
 protected:
  void SetUp() override {
    dir.WriteFile("start.raw", Ramp(3000, 1));
    dir.WriteFile("other.raw", Ramp(5000, 3));
    Start({"start.raw"});
  }
  std::string Value(const char* name) const { return testing::StateValue(StateJson(wv.ed), name); }
  // The values a load leaves, but the name.
  std::string Loaded() const {
    std::string values;
    for (const char* name :
         {"EditLen", "EditFree", "ViewBegin", "ViewEnd", "Zoom", "AreaBegin", "AreaEnd", "Pos"})
      values += std::string(name) + "=" + Value(name) + " ";
    return values;
  }
  std::string Path(const char* name) const { return fs::canonical(dir / name).string(); }
};

TEST_F(DesktopInput, ADroppedFileLoadsAsTheLoadCommandDoesWithItsName) {
  // Marks and pointer first, so the load has something to reset.
  wv.RunScript("key HOME\nkey n\nkey RIGHT\nkey l\ntext other.raw\nkey ENTER\n");
  const std::string byLoad = Loaded();
  EXPECT_EQ(Value("FileName"), "\"other.raw\"");
  wv.RunScript("drop start.raw\nkey HOME\nkey n\nkey RIGHT\ndrop other.raw\n");
  EXPECT_EQ(Loaded(), byLoad);
  EXPECT_EQ(wv.ed.sample.FileName, Path("other.raw"));
  EXPECT_EQ(StoreBytes(0, 5000), Ramp(5000, 3));
}

// Only the main loop takes them: a dialog, a menu or a sound run ignores
// them, and they do not come in late when it is over.
TEST_F(DesktopInput, DropsAndTheWheelAreIgnoredOutsideTheMainLoop) {
  const char* cases[] = {
      "key l\ndrop other.raw\nwheel up\nstate .state\nkey ESC\n",      // the file dialog
      "key ESC\ndrop other.raw\nwheel down\nkey ESC\n",                // the menus
      "key w\nwait 100\ndrop other.raw\nwheel up\nwait 100\nkey x\n",  // a sound run (looping)
      "key F1\ndrop other.raw\nwheel up\nkey ESC\nkey ESC\n",          // the help pages
  };
  const std::string before = Loaded();
  // The dialog's name field as the state line finds it, whole and selected.
  std::string nameField;
  wv.machine.describeState = [&] {
    nameField = wv.TextAt(26, 8, 3, TextNormal);
    return std::string("{}");
  };
  for (const char* events : cases) {
    nameField.clear();
    wv.RunScript(events);
    EXPECT_EQ(wv.ed.sample.FileName, "start.raw") << events;
    EXPECT_EQ(Loaded(), before) << events;
    if (std::string(events).find("state") != std::string::npos) {
      EXPECT_EQ(nameField, "*.*") << events;  // the wheel typed nothing
    }
  }
  wv.RunScript("wheel up\n");
  EXPECT_NE(Value("Zoom"), testing::StateValue(before, "Zoom")) << "the main loop takes the wheel again";
}

// The window's close, in the main loop, is Q (which may ask); a dialog does
// not take it, and the front end ends the run at once instead.
TEST_F(DesktopInput, AWindowCloseIsQuitInTheMainLoopAndRefusedElsewhere) {
  std::vector<bool> taken;
  wv.machine.describeState = [&] {
    taken.push_back(wv.machine.desktop.WindowClosed());
    return std::string("{}");
  };
  wv.RunScript("key l\nstate .state\nkey ESC\n");
  EXPECT_FALSE(wv.ed.QuitRequested) << "the file dialog took it";
  // The mouse only keeps the script from running out with the close typed.
  wv.RunScript("state .state\nwait 10\nmouse 0 0 0\n");
  EXPECT_EQ(taken, (std::vector<bool>{false, true}));
  EXPECT_TRUE(wv.ed.QuitRequested);
}

// Up zooms in, down out, by the steps of i and u, about the byte under the
// pointer: it stays in the pointer's column while the sample's ends allow.
TEST_F(DesktopInput, TheWheelZoomsAboutTheByteUnderThePointer) {
  const struct {
    int x;
    const char* turns;
  } cases[] = {
      {40, "wheel up\n"},
      {160, "wheel up\nwheel up\n"},
      {320, "wheel up\n"},
      {590, "wheel up\nwheel up\nwheel up\n"},  // near the last column drawn
      {160, "wheel up\nwheel up\nwheel down\n"},
  };
  for (const auto& c : cases) {
    wv.RunScript("drop start.raw\nwait 1\n");
    const int32_t under = c.x * wv.ed.view.Zoom + wv.ed.view.ViewBegin;
    const int32_t zoom = wv.ed.view.Zoom;
    wv.RunScript("mouse " + std::to_string(c.x) + " 100 0\n" + c.turns);
    const View& view = wv.ed.view;
    EXPECT_LT(view.Zoom, zoom) << c.x << " " << c.turns;
    EXPECT_EQ((under - view.ViewBegin) / view.Zoom, c.x) << c.x << " " << c.turns;
  }
  // Turned down over the whole sample, the view stays on all of it.
  wv.RunScript("drop start.raw\nwait 1\nmouse 100 100 0\nwheel down\n");
  EXPECT_EQ(Value("ViewBegin"), "0");
  EXPECT_EQ(Value("ViewEnd"), "2995");
}

TEST_F(DesktopInput, TheWindowIsNamedAfterTheFileWithoutItsDirectories) {
  const Desktop& desktop = wv.machine.desktop;
  fs::create_directory(dir / "sub");
  dir.WriteFile("sub/inner.raw", "abc");
  const struct {
    const char* events;
    const char* name;
  } cases[] = {
      {"key r\n", "start.raw"},
      {"drop other.raw\n", "other.raw"},
      {"key l\ntext sub/inner.raw\nkey ENTER\n", "inner.raw"},
      {"key s\ntext saved.raw\nkey ENTER\n", "saved.raw"},
  };
  for (const auto& c : cases) {
    wv.RunScript(c.events);
    EXPECT_EQ(desktop.Document().name, c.name) << c.events;
  }
}

// The title marks work that differs from its file: from a change until a
// save, a load, or an undo back to what the file holds.
TEST_F(DesktopInput, TheTitleMarksWorkThatDiffersFromItsFile) {
  const Desktop& desktop = wv.machine.desktop;
  const struct {
    const char* events;
    ShownDocument shown;
  } cases[] = {
      {"key r\n", {"start.raw", false}},
      {"key n\nkey !\n", {"start.raw", true}},  // an effect on the whole sample
      {"key CTRL-Z\n", {"start.raw", false}},
      {"key CTRL-Y\n", {"start.raw", true}},
      {"key s\ntext saved.raw\nkey ENTER\n", {"saved.raw", false}},
      {"key t\n", {"saved.raw", true}},
      {"key CTRL-S\n", {"saved.raw", false}},
      {"key t\n", {"saved.raw", true}},
      {"drop other.raw\n", {"other.raw", false}},
      {"key CTRL-Z\n", {"saved.raw", true}},  // the sample before the load, not saved since
  };
  for (const auto& c : cases) {
    wv.RunScript(c.events);
    EXPECT_EQ(desktop.Document().name, c.shown.name) << c.events;
    EXPECT_EQ(desktop.Document().changed, c.shown.changed) << c.events;
  }
}

TEST(DesktopInputWithoutMouse, TheWheelIsTheMousesButDropsStillComeIn) {
  testing::ScratchDirectory dir;
  dir.WriteFile("tiny.raw", Ramp(3000, 1));
  testing::HeadlessEditor wv({(dir / "tiny.raw").string()}, testing::StrictMachine({16384, false}));
  ASSERT_FALSE(wv.Start());
  const int16_t zoom = wv.ed.view.Zoom;
  wv.RunScript("wheel up\nwheel up\n");
  EXPECT_EQ(wv.ed.view.Zoom, zoom);
  wv.RunScript("drop " + (dir / "tiny.raw").string() + "\n");
  EXPECT_EQ(wv.ed.sample.FileName, (dir / "tiny.raw").string());
}

}  // namespace
}  // namespace wv
