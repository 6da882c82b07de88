// Reboot marker: the marker file is probed once, and the answer stays for the process.
#include "core/common/reboot_marker.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/scratch_dir.h"

namespace Common {
namespace {

constexpr const char* kMarker = "/etc/reboot_magic_file";

TEST(RebootMarker, FirstAnswerStaysForTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  if (access(kMarker, F_OK) == 0) GTEST_SKIP() << "this machine has a marker of its own";
  if (!TestSupport::WriteWholeFile(kMarker, "")) GTEST_SKIP() << "cannot write " << kMarker;
  std::remove(kMarker);

  // Without the marker the answer is false, and a marker made later changes nothing.
  EXPECT_EXIT(
      {
        if (IsRebootEnvironment()) std::exit(1);
        TestSupport::WriteWholeFile(kMarker, "");
        std::exit(IsRebootEnvironment() ? 2 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  std::remove(kMarker);

  // With the marker the answer is true, also after the marker is gone.
  ASSERT_TRUE(TestSupport::WriteWholeFile(kMarker, ""));
  EXPECT_EXIT(
      {
        if (!IsRebootEnvironment()) std::exit(1);
        std::remove(kMarker);
        std::exit(IsRebootEnvironment() ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  std::remove(kMarker);
}

}  // namespace
}  // namespace Common
