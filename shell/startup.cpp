#include "shell/startup.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "document/sample_store.h"
#include "document/undo_history.h"
#include "files/file_guard.h"
#include "files/sample_file.h"
#include "files/unsaved_work.h"
#include "host/file_lock.h"
#include "host/state_files.h"
#include "shell/editing.h"
#include "shell/editor.h"
#include "shell/main_loop.h"
#include "shell/state_json.h"
#include "sound/playback_engine.h"
#include "sound/sound_blaster.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/message_box.h"
#include "ui/status_panel.h"

namespace wv {

const char* const kUsageText =
    "Wavecarver V2.5\n"
    "\n"
    "Requirements: EGA\n"
    "    Supports: Mouse, EMS, SoundBlaster\n"
    "\n"
    "usage: WV <switches> [samplefilename]\n"
    "switches:\n"
    "/M = Use 640x480 black white graphicsmode.\n"
    "/E = Use expanded (EMS) memory\n"
    "/S = Initialize Sound Blaster\n"
    "/X1= Use Covox in LPT1:\n"
    "/C0= no clipboard (default)\n"
    "/C1= Set clipboard size to 64K\n"
    "/C2= Set clipboard size to 128K\n"
    "/C3= Set clipboard size to 192K\n"
    "/C4= Set clipboard size to 256K\n"
    "/C5= Set clipboard size to 320K\n"
    "/C6= Set clipboard size to 384K\n"
    "/C7= Set clipboard size to 448K\n"
    "/C8= Set clipboard size to 512K\n"
    "\n";

namespace {

constexpr const char* kStartupTitle = "Wavecarver V2.5 /002";
constexpr const char* kStartupHint = "Kick F1 for help.";
// Rows 9, 11, 12, 13, 14, 16, 17 and 18 of the start-up box.
constexpr struct {
  int16_t row;
  const char* text;
} kNoticeLines[] = {
    {9, "A sample editor for 8-bit sound"},      {11, "Mark with the left mouse button,"},
    {12, "point with the right one,"},           {13, "ESC or the title bar opens the menus."},
    {14, "Q quits at once, nothing is asked."},  {16, "Play through the PC speaker, a Covox"},
    {17, "or a Sound Blaster; record with /S."}, {18, "Save often: there is no undo."},
};

void PutCentred(Editor& ed, int16_t row, const char* text) {
  PutStringAt(ed.ui, int16_t(40 - int(std::strlen(text)) / 2), row, text, TextNormal);
}

void DrawStartupBox(Editor& ed) {
  MouseHidden hidden(ed.ui);
  DrawBox(ed.ui, 15, 6, 65, 21, true);
  PutCentred(ed, 7, kStartupTitle);
  for (const auto& line : kNoticeLines) PutCentred(ed, line.row, line.text);
  PutCentred(ed, 20, kStartupHint);
}

constexpr const char* kWorkNotKeptQuestion = "Unsaved work cannot be kept! Quit anyway (Y/N)?";
constexpr const char* kWorkNotKeptMessage = "Unsaved work cannot be kept!";

// A quit from the main loop (Q, or the window closed there): where someone
// can answer, the work is kept now, while the editor can still go on, and a
// quit that cannot keep it asks first; true to end. Without anyone to ask,
// the shutdown keeps it, after letting the history go.
bool QuitStands(Editor& ed) {
  if (!ed.machine.frontEnd.SomeoneToAsk() || !HasUnsavedWork(ed.files)) return true;
  ed.keptWork = KeepUnsavedWork(ed.files);
  if (!ed.keptWork.empty() || AskYesNo(ed.ui, kWorkNotKeptQuestion)) return true;
  RefreshScreen(ed.ui, kRefreshAll);
  return false;
}

constexpr const char* kDitherOption = "--dither";
constexpr const char* kEndOfOptions = "--";

// Names on this system begin with "/" too: such an argument is a file when it
// names one or holds a second "/", so no switch is taken for a path.
bool IsPathArgument(const DosServices& dos, const char* argument) {
  if (argument[0] != '/') return false;
  if (std::strchr(argument + 1, '/')) return true;
  std::FILE* file = dos.OpenForReading(argument);
  if (file) std::fclose(file);
  return file != nullptr;
}

bool IsSampleArgument(const DosServices& dos, const char* argument) {
  return argument[0] != '-' && (argument[0] != '/' || IsPathArgument(dos, argument));
}

bool HasOption(int argc, const char* const* argv, const char* option) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], option) == 0) return true;
  return false;
}

// The index of the first "--", after which every argument is a sample file;
// argc when there is none.
int EndOfOptions(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], kEndOfOptions) == 0) return i;
  return argc;
}

}  // namespace

int16_t FindSwitch(int argc, const char* const* argv, const char* name) {
  const size_t length = std::strlen(name);
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (a[0] != '/' || std::strlen(a + 1) < length) continue;
    bool match = true;
    for (size_t k = 0; k < length && match; ++k)
      match = std::toupper(uint8_t(a[1 + k])) == std::toupper(uint8_t(name[k]));
    if (match) return int16_t(i);
  }
  return 0;
}

std::optional<int> StartUp(Editor& ed, int argc, const char* const* argv) {
  Machine& m = ed.machine;
  ed.firstEvent = true;
  const int endOfOptions = EndOfOptions(argc, argv);
  // Switches are looked for among the arguments that are not paths.
  std::vector<const char*> switchList;
  for (int i = 0; i < endOfOptions; ++i)
    if (i == 0 || !IsPathArgument(m.dos, argv[i])) switchList.push_back(argv[i]);
  auto found = [&switchList](const char* name) {
    return FindSwitch(int(switchList.size()), switchList.data(), name) != 0;
  };
  if (found("?") || found("H")) {
    m.dos.Print(kUsageText);
    return 0;
  }
  ed.videoModeChosen = found("M") ? kMonochromeMode : kEgaMode;
  m.graphics.SetVideoMode(ed.videoModeChosen);
  if (found("E")) ed.emsWanted = true;
  ed.files.ditherWanted = HasOption(endOfOptions, argv, kDitherOption);
  // A rewrite in place that an earlier run did not finish left the whole
  // new file aside; the file it rewrote may be part new.
  for (const std::string& copy : UnfinishedSaves())
    std::fprintf(stderr, "wv: a save was cut short; the whole new file is in %s\n", copy.c_str());
  // A save killed before its temporary took the file's place left it
  // beside the file, which is whole.
  for (const std::string& temporary : LeftTemporaries())
    std::fprintf(stderr, "wv: a save was cut short before it replaced the file; what it wrote is in %s\n",
                 temporary.c_str());
  RemoveFreeLocks();
  ed.savedDirectory = m.dos.GetCurrentDirectory();
  ed.sample.FileName.clear();
  BuildLineOffsetTable(ed.screen);
  RefreshScreen(ed.ui, kRefreshAllButWaveform);

  ed.mouse.present = m.mouse.Reset() != 0;
  SetMouseRange(ed.ui, false);
  if (ed.mouse.present) m.mouse.ShowPointer();
  m.dos.Print("\n\n");

  int32_t kilobytes = 0;
  for (int k = 1; k <= 8 && !kilobytes; ++k) {
    const char name[3] = {'C', char('0' + k), 0};
    if (found(name)) kilobytes = 64 * k;
  }
  const MemoryBlock clipboard = m.conventionalMemory.Allocate(uint32_t(kilobytes * 64 + 1));
  if (!clipboard.bytes) return 3;
  ed.clipboard.bytes = clipboard.bytes;
  ed.clipboard.ClipboardSize = kilobytes * 1024;

  if (found("S")) {
    m.dos.Print("Initializing Sound Blaster...\n");
    SbSpeakerOn(ed.player);
  }
  const uint16_t pages = AllocatePages(ed.sample, ed.machine.dos, ed.emsWanted);
  ed.sample.StoreCapacity = int32_t(pages) * kPageBytes - 16;
  m.dos.Printf("Resetting free memory... (amount: %li bytes)\n", long(ed.sample.StoreCapacity));
  Empty(ed.sample);

  ed.sample.FileName = kNoName;
  ed.view.ViewBegin = 0;
  ed.view.ViewEnd = 0;
  ed.sample.Speed = 13000;
  ed.play.Loop = 1;
  ed.view.Pos = 0;
  ed.play.OutputDevice = found("S") ? kDeviceSoundBlaster : found("X1") ? kDeviceCovox : kDeviceSpeaker;
  ed.clipboard.CutLen = kClipboardEmpty;

  for (int i = 1; i < argc; ++i) {
    if (i == endOfOptions || (i < endOfOptions && !IsSampleArgument(m.dos, argv[i]))) continue;
    // Files after the first are joined on at the first one's rate.
    const SampleReading reading = ed.sample.EditLen == 0 ? SampleReading::Load : SampleReading::Merge;
    std::optional<FileClaim> claim;
    if (reading == SampleReading::Load && !(claim = ClaimFile(ed.files, argv[i]))) continue;
    ed.sample.FileName = argv[i];
    ed.sample.FilePath = m.dos.TrueName(argv[i]);
    if (ReadSampleFile(ed.files, reading) != 0) {
      SetLength(ed.sample, 0);
      ed.sample.FileName = kNotFound;
    } else if (claim) {
      KeepClaim(ed.files, std::move(*claim));
    }
    ed.view.ViewEnd = ed.sample.EditLen;
  }
  FollowFileName(ed.files);

  m.dos.Print("Table Setup...\n");
  PadMenuItems(ed.ui);
  StartOutput(ed.player, 0, 0, 1, 1, PlayOnce);
  m.dos.Print("All systems okay.\n");
  RefreshScreen(ed.ui, kRefreshAll);
  DrawStartupBox(ed);

  ed.QuitRequested = false;
  ed.mouse.buttons = 0;
  return std::nullopt;
}

void ShutDown(Editor& ed) {
  Machine& m = ed.machine;
  // Work not saved is kept, unless the quit kept it already; standard
  // output stays as it was. A command the end cut short (a load waiting on
  // its message) first gives back what it had emptied. What the history held
  // may be the memory keeping the work needs. Work that cannot be kept is an
  // error of the run, however it ended.
  AbandonStep(ed.undo);
  ReleaseHistory(ed.undo);
  if (ed.keptWork.empty() && HasUnsavedWork(ed.files)) {
    ed.keptWork = KeepUnsavedWork(ed.files);
    if (ed.keptWork.empty()) m.dos.ReportError(kWorkNotKeptMessage);
  }
  if (!ed.keptWork.empty()) std::fprintf(stderr, "wv: unsaved work kept in %s\n", ed.keptWork.c_str());
  if (ed.mouse.present) m.mouse.HidePointer();
  ReleasePages(ed.sample);
  m.dos.ChangeDirectory(ed.savedDirectory);
  m.dos.SelectDrive(std::toupper(uint8_t(ed.savedDirectory.empty() ? 'C' : ed.savedDirectory[0])) - 64);
  m.graphics.SetVideoMode(kTextMode);
}

RunEnd RunUntilShutDown(Editor& ed, int argc, const char* const* argv) {
  ed.machine.describeState = [&ed] { return StateJson(ed); };
  RunEnd end;
  try {
    if (const auto status = StartUp(ed, argc, argv)) {
      end.status = *status;
    } else {
      do {
        ed.QuitRequested = false;
        RunMainLoop(ed);
      } while (!QuitStands(ed));
      end.shutDownDue = true;
    }
  } catch (const ShutDownRequest& request) {
    end = {request.status, true};
  }
  ed.machine.describeState = nullptr;
  return end;
}

int RunEditor(Editor& ed, int argc, const char* const* argv) {
  const RunEnd end = RunUntilShutDown(ed, argc, argv);
  if (end.shutDownDue) ShutDown(ed);
  return end.status;
}

}  // namespace wv
