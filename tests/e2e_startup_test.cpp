/*
 * Runs the editor through RunWv, in a new scratch directory for each test, and checks what a
 * caller can see: exit status, standard output, standard error and the state file a script asks
 * for.
 */
#include <gtest/gtest.h>

#include "shell/startup.h"
#include "tests/run_wv.h"

namespace wv {
namespace {

using testing::RunWv;
using testing::ScratchDirectory;

TEST(EndToEnd, UsageTextByteForByte) {
  ScratchDirectory dir;
  const auto run = RunWv(dir, {"/?"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, kUsageText);
}

TEST(EndToEnd, QuitKeyEndsWithStatusZeroAfterTheStartUpLines) {
  ScratchDirectory dir;
  const auto run = RunWv(dir, {}, "key Q\n");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_NE(run.standardOutput.find("All systems okay.\n"), std::string::npos);
}

TEST(EndToEnd, MalformedEventsLineIsNamedAndEndsWithStatusTwo) {
  ScratchDirectory dir;
  // The malformed line comes after key Q, so a script that would quit first must still be refused:
  // status 2, not 0.
  const auto run = RunWv(dir, {}, "key Q\nmouse 1 2\n");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.standardError.find("line 2"), std::string::npos) << run.standardError;
}

TEST(EndToEnd, StateLinesReportTheSharedValues) {
  ScratchDirectory dir;
  const auto run = RunWv(dir, {"/C1"}, "state s.json\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const std::string state = dir.ReadFile("s.json");
  // /C1 gives 1 * 65536 bytes of Clipboard.
  EXPECT_EQ(testing::StateValue(state, "ClipboardSize"), "65536");
  EXPECT_EQ(testing::StateValue(state, "FileName"), "\"noname\"");
  // -1 means that nothing has been cut or copied yet.
  EXPECT_EQ(testing::StateValue(state, "CutLen"), "-1");
}

}  // namespace
}  // namespace wv
