#include "tests/run_wv.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace wv::testing {

namespace fs = std::filesystem;

namespace {
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ShellQuoted(const std::string& s) {
  std::string out = "'";
  for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}
}  // namespace

WvRun RunWv(const ScratchDirectory& directory, const std::vector<std::string>& arguments,
            const std::string& eventsText, const WvStart& start) {
  // Default switches of whoever runs the tests stay out of them.
  std::string command = "cd " + ShellQuoted(directory.Path().string()) + " && ";
  if (!start.inputCommand.empty()) command += "{ " + start.inputCommand + "; } | ";
  command += "env -u WV " + start.environment + " ";
  if (!start.limits.empty()) command += "prlimit " + start.limits + " ";
  command += ShellQuoted(WV_BINARY);
  // End-to-end runs take the strict frame, as every test does.
  if (start.headless) command += " --headless --strict-ems";
  if (!eventsText.empty()) {
    directory.WriteFile(".events", eventsText);
    command += " --events .events";
  }
  for (const std::string& a : arguments) command.append(" ").append(ShellQuoted(a));
  const fs::path out = directory / ".stdout", err = directory / ".stderr";
  command.append(" >").append(ShellQuoted(out.string())).append(" 2>").append(ShellQuoted(err.string()));
  if (!start.standardInput.empty()) {
    directory.WriteFile(".stdin", start.standardInput);
    command.append(" <.stdin");
  } else if (start.inputCommand.empty()) {
    command.append(" </dev/null");
  }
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
  if (at == std::string::npos) return "";
  const size_t begin = at + key.size();
  size_t end = begin;
  if (json[begin] == '"') {
    for (end = begin + 1; end < json.size() && json[end] != '"'; ++end)
      if (json[end] == '\\') ++end;
    ++end;
  } else {
    end = json.find_first_of(",}", begin);
  }
  return json.substr(begin, end - begin);
}

}  // namespace wv::testing
