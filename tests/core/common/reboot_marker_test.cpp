// Reboot marker: the marker file is probed once, and the answer stays for the process.
#include "core/common/reboot_marker.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/scratch_dir.h"

namespace Common {
namespace {

TEST(RebootMarker, ProbeSeesAReadableMarker) {
  const std::string marker = TestSupport::ScratchPath("reboot_magic_file");
  std::remove(marker.c_str());
  EXPECT_FALSE(Detail::RebootMarkerPresent(marker.c_str()));
  ASSERT_TRUE(TestSupport::WriteWholeFile(marker, ""));
  EXPECT_TRUE(Detail::RebootMarkerPresent(marker.c_str()));
  std::remove(marker.c_str());
  EXPECT_FALSE(Detail::RebootMarkerPresent(marker.c_str()));
}

TEST(RebootMarker, FirstAnswerStaysForTheProcess) {
  // The real marker is not touched: the answer is compared with what the probe saw first.
  const bool first = IsRebootEnvironment();
  EXPECT_EQ(first, access("/etc/reboot_magic_file", R_OK) == 0);
  EXPECT_EQ(IsRebootEnvironment(), first);
}

}  // namespace
}  // namespace Common
