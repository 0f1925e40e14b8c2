// The POSIX system services: the version query, the time of day and standard error's
// message boxes (on Windows the binding's own services answer, tested with the saver under
// Wine).
#include "services/posix/posix_system.h"

#include <gtest/gtest.h>

#include "host/system_queries.h"
#include "registry_test_support.h"

namespace halvick::test {
namespace {

using PosixVersion = RegistryTest;

TEST_F(PosixVersion, QueryPlatformReportsTheNtFamilyOnLinux) {
  posix::PosixSystem linux_system;
  SystemQueries linux_queries(registry, linux_system);
  EXPECT_EQ(linux_queries.PlatformId(), 0);
  linux_queries.QueryPlatform();
  EXPECT_EQ(linux_queries.PlatformId(), 2);
  EXPECT_EQ(registry.Calls, 0);
}

TEST(PosixSystem, NamesTheProgramTellsTheTimeAndPrintsMessagesOnStandardError) {
  posix::PosixSystem linux_system("/usr/bin/ignored.exe");
  EXPECT_EQ(linux_system.ProgramName(), "posix_system_tests");

  OsVersionInfo info;
  EXPECT_TRUE(linux_system.GetVersionExA(info));
  EXPECT_EQ(info.OSVersionInfoSize, 148u);
  EXPECT_EQ(info.PlatformId, 2u);
  EXPECT_GT(info.MajorVersion, 0u);
  EXPECT_EQ(info.CSDVersion[sizeof info.CSDVersion - 1], '\0');

  const double now = linux_system.TimeOfDay();
  EXPECT_GE(now, 0);
  EXPECT_LT(now, 86400);

  testing::internal::CaptureStderr();
  linux_system.ShowMessage("ERROR # 7 : Out of memory\rPlease exit and try again.",
                           "Halvick Maze Screen Saver");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Halvick Maze Screen Saver: ERROR # 7 : Out of memory\nPlease exit and try again.\n");
}

}  // namespace
}  // namespace halvick::test
