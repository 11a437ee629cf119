// With WV_COLLECT_SCRIPTS naming a directory, every run of the editor a test
// makes, of the real binary (RunWv) or in process (HeadlessEditor), is kept
// there for tools/differential_run.sh to play on two builds and compare: its
// command line, its streams, its script, and copies of the directories it
// could see (the working one, and each under the temporary directory that
// its command line or script names), taken before it ran.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace wv::testing {

// The argument that stands for the file a script given as text is written to.
inline constexpr const char* kCollectedEventsArgument = "{events}";

// How a run is started beside its arguments.
struct CollectedStart {
  std::string environment;  // "NAME=value ..." words for env
  // The standard streams' files; empty: the tool's own.
  std::string standardInput, standardOutput, standardError;
};

class CollectedRun {
 public:
  CollectedRun();
  CollectedRun(const CollectedRun&) = delete;
  CollectedRun& operator=(const CollectedRun&) = delete;

  // Copies what the run can see and is not copied yet: the working directory
  // (the one given at the first call) and the directories `text` names.
  // Until Seal, files that have appeared since in a copied one are added.
  void TakeFiles(const std::filesystem::path& workingDirectory, const std::string& text);
  // From here on, what the run itself has written stays out of the copies.
  void Seal() { sealed = true; }
  // Keeps the run, once files were taken: `arguments` follow the program's
  // name; `events` is the script given as text, if any.
  void Finish(const std::vector<std::string>& arguments, const CollectedStart& start,
              const std::string& events = "");

 private:
  void Copy(const std::filesystem::path& from, size_t index, bool keepExisting) const;

  std::filesystem::path root;  // the collection, when collecting
  std::filesystem::path item;  // this run's, once files were taken
  std::filesystem::path workingDirectory;
  std::vector<std::filesystem::path> copied;  // in the order of files/N
  bool sealed = false;
};

}  // namespace wv::testing
