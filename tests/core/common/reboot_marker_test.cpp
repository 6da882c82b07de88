// Reboot marker: the marker file is probed once, and the answer stays for the process.
#include "core/common/reboot_marker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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
  const std::string marker = TestSupport::ScratchPath("reboot_magic_file");
  std::remove(marker.c_str());
  {
    // Absent at the first probe: a marker that appears later is not seen.
    Detail::RebootMarker absent_first(marker.c_str());
    EXPECT_FALSE(absent_first.Present());
    ASSERT_TRUE(TestSupport::WriteWholeFile(marker, ""));
    EXPECT_FALSE(absent_first.Present());
  }
  {
    // Present at the first probe: removing it changes nothing.
    Detail::RebootMarker present_first(marker.c_str());
    EXPECT_TRUE(present_first.Present());
    std::remove(marker.c_str());
    EXPECT_TRUE(present_first.Present());
  }
}

}  // namespace
}  // namespace Common
