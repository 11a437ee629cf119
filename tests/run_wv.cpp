/*
 * Runs the program once through the shell and returns its exit status with what it wrote on both
 * output streams, which pass through files in the scratch directory. Events, input, environment
 * and limits each add a piece to one command line, in an order the shell depends on. A plain run,
 * with no limits and no input command, is first handed with the same arguments to CollectedRun.
 * StateValue stands apart: it finds a value in JSON text by searching, without parsing.
 */
#include "tests/run_wv.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/collected_run.h"

namespace wv::testing {

namespace fs = std::filesystem;

namespace {
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shell takes all within single quotes literally except the quote itself, so that one closes
// the string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string ShellQuoted(const std::string& s) {
  std::string out = "'";
  for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}
}  // namespace

WvRun RunWv(const ScratchDirectory& directory, const std::vector<std::string>& arguments,
            const std::string& eventsText, const WvStart& start) {
  std::vector<std::string> argv;
  // End-to-end runs take the strict frame, as every test does.
  if (start.headless) argv = {"--headless", "--strict-ems"};
  if (!eventsText.empty()) {
    directory.WriteFile(".events", eventsText);
    argv.insert(argv.end(), {"--events", ".events"});
  }
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const fs::path out = directory / ".stdout", err = directory / ".stderr";
  std::string in = "/dev/null";
  if (!start.standardInput.empty()) {
    directory.WriteFile(".stdin", start.standardInput);
    in = (directory / ".stdin").string();
  }
  // A run under limits or fed by a command tests the machine's bounds, not
  // what the program does: the differential run leaves it out.
  if (start.limits.empty() && start.inputCommand.empty()) {
    CollectedRun collected;
    std::string seen = start.environment + "\n" + eventsText;
    for (const std::string& a : argv) seen.append("\n").append(a);
    collected.TakeFiles(directory.Path(), seen);
    collected.Finish(argv, {start.environment, in, out.string(), err.string()});
  }

  // Default switches of whoever runs the tests stay out of them.
  std::string command = "cd " + ShellQuoted(directory.Path().string()) + " && ";
  if (!start.inputCommand.empty()) command += "{ " + start.inputCommand + "; } | ";
  // The environment and the limits go in unquoted, so that the shell splits them into separate
  // words.
  command += "env -u WV " + start.environment + " ";
  if (!start.limits.empty()) command += "prlimit " + start.limits + " ";
  command += ShellQuoted(WV_BINARY);
  for (const std::string& a : argv) command.append(" ").append(ShellQuoted(a));
  command.append(" >").append(ShellQuoted(out.string())).append(" 2>").append(ShellQuoted(err.string()));
  // With an input command the pipe is already standard input; a redirection here would override
  // it.
  if (start.inputCommand.empty()) command.append(" <").append(ShellQuoted(in));
  const int status = std::system(command.c_str());
  WvRun run;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.standardOutput = Slurp(out);
  run.standardError = Slurp(err);
  fs::remove(out);
  fs::remove(err);
  return run;
}

std::string StateValue(const std::string& json, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  const size_t at = json.find(key);
  // A missing name gives an empty string, while an empty JSON string gives its two quotes.
  if (at == std::string::npos) return "";
  const size_t begin = at + key.size();
  size_t end = begin;
  if (json[begin] == '"') {
    // A backslash skips the character after it, so an escaped quote does not end the value.
    for (end = begin + 1; end < json.size() && json[end] != '"'; ++end)
      if (json[end] == '\\') ++end;
    ++end;
  } else {
    end = json.find_first_of(",}", begin);
  }
  return json.substr(begin, end - begin);
}

}  // namespace wv::testing
