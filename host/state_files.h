// Where the program keeps files of its own for the user: unsaved work kept
// at the end, the whole new content of a save that rewrites a file in place,
// named until the rewrite is done, and notes of the temporaries saves name
// beside their files.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace wv {

// $XDG_STATE_HOME/wavecarver, else ~/.local/state/wavecarver, as the XDG
// base directories say; empty when neither can be named.
std::string StateDirectory();
// The state directory, made when it is not there yet; empty when it cannot be.
std::string MadeStateDirectory();
// $TMPDIR, else /tmp.
std::string TemporaryDirectory();

// base after the local time now, YYYYMMDD-HHMMSS-base: such names sort
// oldest first.
std::string TimeStamped(const std::string& base);
bool IsTimeStamped(const std::string& name);

// What a rewrite in place that did not finish leaves: the whole new content
// under a time-stamped name with this ending, in the state directory (or the
// temporary one when there is none). The file it rewrote may be part new.
constexpr const char* kUnfinishedSaveEnding = ".unfinished";
// Such files of this user, in both places.
std::vector<std::string> UnfinishedSaves();

// A save that gives its temporary a name beside the file notes it here first,
// and forgets it once the temporary has taken the file's place (or gone): a
// kill in between leaves the note. The note, or empty without a state
// directory.
std::string NoteTemporary(const std::string& temporary);
void ForgetTemporary(const std::string& note);
// The temporaries noted by processes that have gone, that are still there;
// the notes of those that are not go.
std::vector<std::string> LeftTemporaries();

}  // namespace wv
