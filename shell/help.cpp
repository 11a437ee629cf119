/*
 * Shows the help pages over the editor's screen and redraws it afterwards. A page is a fixed table
 * of rows that is chosen by number, turned into one block of equally long lines and written into a
 * box. Each help command draws its page with the mouse pointer hidden, waits for an event and ends
 * with a full redraw. Only the quick key page looks at which event came, because F1 there leads on
 * to the general help.
 */
#include "shell/help.h"

#include "shell/editor.h"
#include "ui/input.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/status_panel.h"

namespace wv {

namespace {

// Rows without their trailing blanks, and the blank rows at the end left out;
// HelpPageText pads every row to the page width.
constexpr const char* kQuickKeyHelp[kHelpPageRows] = {
    "Quick Keyhelp:                          (F1 for more help, other key to exit)",
    "",
    "Movement and area/block control:                 Playing commands:",
    "left/right/tab/shft+tab = move pointer           SPC  = play display",
    "home/end = home/end                              0    = digitize with SBC",
    "PgUp = to Area begin                             e    = check area for loop",
    "PgDn = to Area end                               w    = play all",
    "n    = mark whole file to area                   a    = play area",
    "m    = unmark area                               +/-  = playing speed+-1000Hz",
    "_    = clear memory                              </>  = playing speed+-100Hz",
    "ENTER= mix pastepoard",
    "[,]  = zoom block end/beg                        Miscellaneous commands:",
    "}    = remark end of file                        r    = redraw screen",
    ",    = set Area begin                            k    = loop mode",
    ".    = set Area end                              h    = view mode",
    "DEL  = cut area (max 100K)                       f    = playing mode",
    "INS  = paste area (max 100K)                     CTRL-R = Reset SoundBlaster",
    "*    = copy area (max 100K)",
    "z    = zoom area                                 Obsolote keyboard commands:",
    "u    = unzoom                                    B    = 1bit convert",
    "i    = inzoom                                    D    = volume*=3/4",
    "v    = view all                                  E    = volume*=4/3",
    "t    = paste 10K of emptiness to end",
    "",
    "Remark: Only keys not seen in the pull down menus (ESC / left mouse button on",
    "top-row) are show here. These keys don't work inside menus. The keys are also",
    "case sensitive, so 'A' and 'a' are different commands. The hotkeys for",
    "commands found in menus are show in the last letter of the row for each",
    "command.",
    "",
    "Execute (on dos prompt) WV /? to get information about command line switches.",
    "",
    "The 'VM:' prompt in upper right corner shows the virtual memory page currently",
    "being processed. Wavecarver is quite slow (because of complex memory paging)",
    "in many funtions, so if you're processing a big sample, the VM will change",
    "from time to time showing the machine is doing something (while it says Wait)",
    "",
    "'A' converts amiga samples to PC. VOXKIT files are converted when loaded.",
    "Remark that VOXKIT files must be UNPACKED.",
};

// Eighteen rows are given here. The other 23 of the 41 entries are null pointers, as an array with
// too few initializers has the rest set to zero, and HelpPageText turns them into blank rows.
constexpr const char* kGeneralHelp[kHelpPageRows] = {
    "Help:                                                           (key to exit)",
    "",
    "This help is quite minimal at the moment, so try everything to find something",
    "out... Left mouse button will select area from sample, right move pointer.",
    "",
    "This help, and the program itself will be gratly enhanced in the field of",
    "easy using in following months. This version could be considered a beta-",
    "release. It has been released so soon because many people need it and",
    "there's no other decent sample editing program for the PC at the moment.",
    "",
    "The digitizing capablity is currently availible for only SoundBlaster. Don't",
    "sample with rates >13Khz or you'll get strange results. The scope can be used",
    "before digitizing to check the volume from the sound source is within limits.",
    "",
    "The saved files are compatible with Riffwright sample files.",
    "",
    "When mixing or inserting etc. press sometimes 'v' to view the entire sample,",
    "for paste etc doesn't alter view/zoom values.",
};

// The keys this editor has beyond the two pages above, on F2.
constexpr const char* kNewKeysHelp[kHelpPageRows] = {
    "New keys:                                                       (key to exit)",
    "",
    "CTRL-Z = undo the last change of the sample (cut, paste, effects, loads...)",
    "CTRL-Y = redo what was undone",
    "S      = resample the whole sample to a new rate (1000-60000 Hz)",
    "L      = loop type of the area: forward or ping-pong (forth and back)",
    "P      = pitch of the area (or of the whole sample) as a note",
    "T      = tune the whole sample to a note (resampled, speed kept)",
    "F2     = this page",
    "",
    "Sound files are loaded by their content: WAV, AIFF, 8SVX, FLAC, Ogg, MP3 (when",
    "the name ends in .mp3) and more; VOC and all other files as before. A save",
    "chooses the format by the name's extension: .wav .aif .aiff .8svx .iff .svx",
    ".voc .flac, any other name raw bytes as before. Loading sets the playing speed",
    "to the file's rate, saving writes the speed into the file.",
    "",
    "CTRL-S = save the whole sample under its file name, without the dialog",
    "         (while it is noname or notfound: asks for a name, as s does)",
    "CTRL-O = load a file, as l does",
    "",
    "In the window: Alt+Enter switches full screen. The mouse wheel zooms in (up)",
    "and out (down) and keeps the byte under the mouse where it is. A sample file",
    "dropped onto the window loads as l does. A * before the name in the window's",
    "title: the sample differs from its file. Work not saved when the program ends",
    "(Q, the window closed) is kept as a WAV file in ~/.local/state/wavecarver/",
    "(or $XDG_STATE_HOME/wavecarver/): load it with l to go on.",
    "",
    "Loops and fades, on the area (or the whole sample when none is marked):",
    "X      = crossfade the area's end into the bytes before it (needs an area)",
    "Z      = area ends (or the pointer) to the nearest rising zero crossing",
    "( )    = fade in / fade out",
    "V      = volume ramp from one percentage to another (0-400)",
    "W      = reverse",
    "N      = invert about 128",
    "g      = spectrogram of the view instead of the waveform (g again or h: back)",
    "p      = draw mode on/off: the left button draws the sample in the waveform",
};

// The result points to kHelpPageRows entries, so an index from 0 to 40 is valid and the entry may
// be null. Page 1 and kNewKeysPage are tested for; any other number, 2 included, falls through to
// the general help, so a new page needs its own test here.
const char* const* PageRows(int page) {
  return page == 1 ? kQuickKeyHelp : page == kNewKeysPage ? kNewKeysHelp : kGeneralHelp;
}

// A page covers the waveform: a redraw that a waiting key cut short is
// forgotten, or the next wait would finish it over the page.
void ShowPage(Editor& ed, int page) {
  EnterDialog(ed.ui);
  DrawBox(ed.ui, 1, 1, 78, 42, true);
  // The text starts at the corner given to DrawBox. A row of 78 characters from column 1 ends in
  // column 78, the box's right edge, and 41 rows from row 1 end in row 41, one above its bottom
  // edge.
  ed.screen.cursor = {1, 1};
  PutTextBlock(ed.ui, HelpPageText(page));
}

}  // namespace

// The size is the same for each page: 41 rows of 78 characters and a line feed make 3239
// characters. Rows a short page does not use are filled with blanks.
std::string HelpPageText(int page) {
  std::string text;
  for (int r = 0; r < kHelpPageRows; ++r) {
    const char* given = PageRows(page)[r];
    // A std::string must not be made from a null pointer, so an entry without text becomes an
    // empty row first.
    std::string row = given ? given : "";
    // This also cuts a row longer than 78 characters, without a message.
    row.resize(kHelpPageWidth, ' ');
    text += row + '\n';
  }
  return text;
}

// F1 on the first page shows the second. Any other code closes the help and is used up, since it
// is not handed on to the main loop. On the second page the code is not looked at, so F1 closes
// that one as well.
void ShowHelp(Editor& ed) {
  {
    // The block ends this guard before the wait below, so it covers the drawing only and not the
    // time the page is read.
    MouseHidden hidden(ed.ui);
    ShowPage(ed, 1);
  }
  const CommandCode code = WaitEvent(ed.ui);
  if (code == kKeyF1) {
    // The pointer stays hidden while the second page is shown.
    MouseHidden hidden(ed.ui);
    ShowPage(ed, 2);
    WaitEvent(ed.ui);
  }
  // Both ways through the function end here, after the guards are gone.
  RefreshScreen(ed.ui, kRefreshAll);
}

// Works as the first page of ShowHelp does, but no code leads on to another page: F1 and F2 close
// it too.
void ShowNewKeysHelp(Editor& ed) {
  {
    MouseHidden hidden(ed.ui);
    ShowPage(ed, kNewKeysPage);
  }
  WaitEvent(ed.ui);
  RefreshScreen(ed.ui, kRefreshAll);
}

}  // namespace wv
