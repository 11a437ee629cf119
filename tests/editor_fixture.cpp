/*
 * Holds the parts of the headless editor that need the main loop, the run record and the video
 * planes. As a test runs, Collect gathers its files and scripts; the destructor then turns them,
 * with the machine settings and arguments, into one command line for the binary. TextAtLine reads
 * the screen back as text.
 */
#include "tests/editor_fixture.h"

#include <filesystem>

#include "shell/main_loop.h"
#include "tests/picture_file.h"

namespace wv::testing {

void HeadlessEditor::MainLoopPassForTest() { MainLoopPass(ed); }

// Start passes an empty text, which records files only. A script also seals the record and is
// appended with a closing newline, so the next one starts on its own line.
void HeadlessEditor::Collect(const std::string& eventsText) {
  std::string seen = eventsText;
  for (const std::string& a : args) seen.append("\n").append(a);
  collected.TakeFiles(std::filesystem::current_path(), seen);
  if (eventsText.empty()) return;
  collected.Seal();
  scripts += eventsText;
  if (!scripts.ends_with('\n')) scripts += '\n';
}

// The binary's command line for this run: the machine's settings as its
// options, the scripts as its events file, the editor's arguments.
HeadlessEditor::~HeadlessEditor() {
  std::vector<std::string> argv = {"--headless"};
  if (settings.emsFrame == EmsFrame::kStrict) argv.push_back("--strict-ems");
  if (settings.emsKilobytes != MachineSettings{}.emsKilobytes)
    argv.insert(argv.end(), {"--ems-kb", std::to_string(settings.emsKilobytes)});
  if (!settings.mousePresent) argv.push_back("--no-mouse");
  argv.insert(argv.end(), {"--events", kCollectedEventsArgument});
  // Leaves out the first element of args, which must therefore exist.
  argv.insert(argv.end(), args.begin() + 1, args.end());
  collected.Finish(argv, {}, scripts);
}

// The low four bits of colour are the foreground, bits 8 to 11 the background. For 0x0102, plane 0
// belongs to the background and holds the glyph inverted, so its bytes are complemented.
std::string HeadlessEditor::TextAtLine(int column, int line, int length, uint16_t colour) const {
  const uint8_t foreground = colour & 0x0F, background = (colour >> 8) & 0x0F;
  std::string text;
  for (int c = column; c < column + length; ++c) {
    Glyph cell{};
    for (int k = 0; k < 8; ++k) {
      const size_t byte = size_t((line + k) * kBytesPerLine + c);
      // A plane that holds the glyph unchanged tells the shape.
      for (int p = 0; p < 3; ++p) {
        if (foreground & (1 << p)) {
          cell[k] = machine.video.planes[p][byte];
          break;
        }
        if (background & (1 << p)) {
          cell[k] = uint8_t(~machine.video.planes[p][byte]);
          break;
        }
      }
    }
    text += GlyphCharacter(cell);
  }
  return text;
}

}  // namespace wv::testing
