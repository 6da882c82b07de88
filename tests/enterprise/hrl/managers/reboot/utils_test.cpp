// Reboot-environment locations over mount-points files in a scratch folder and the disk manager
// stand-in.
#include "enterprise/hrl/managers/reboot/utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/file/memfile.h"
#include "core/xml/xml.h"
#include "enterprise/common/runtime/component_registry.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/strings/utf8.h"
#include "platform/disk_manager_standin.h"
#include "platform/location_manager_standin.h"
#include "platform/service_provider_standin.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/trace_recorder.h"

namespace {

using RebootManagement::GetMountPoints;
using RebootManagement::MountPoints;
using TestSupport::HasCode;

// "level | text" of each captured line that has a line tag.
std::vector<std::string> TaggedLines(const TestSupport::LogCapture& capture) {
  std::vector<std::string> lines;
  for (const std::string& line : capture.Lines()) {
    const size_t bar = line.find(" | ");
    if (bar == std::string::npos || line.find(" - | ") != std::string::npos) continue;
    lines.push_back(line.substr(0, line.find(' ')) + " | " + line.substr(bar + 3));
  }
  return lines;
}

std::string MountPointsDocument(const std::string& children) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mount_points>\n" + children + "</mount_points>\n";
}

std::string Mount(const std::string& mount_point, const std::string& strid) {
  return "  <mount_point mount_point=\"" + mount_point + "\" strid=\"" + strid + "\"/>\n";
}

class RebootLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = TestSupport::FreshScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_FALSE(base_.empty());
    marker_ = base_ + "/reboot_magic_file";
    mount_points_ = base_ + "/mount_points";
    files_.marker = marker_.c_str();
    files_.mount_points = mount_points_.c_str();
    ASSERT_TRUE(TestSupport::WriteWholeFile(marker_, "1"));
    component_.Offer<DiskManagement::DiskManager>(&disks_);
    services_.Register(DiskManagement::kDiskManagerServiceId, &component_);
  }

  void WriteMountPoints(const std::string& contents) {
    ASSERT_TRUE(TestSupport::WriteWholeFile(mount_points_, contents));
  }
  Common::String Restored(const Common::String& uri) {
    Common::String result = uri;
    RebootManagement::RestoreLocationUriInRebootEnvironment(result, holder_, files_);
    return result;
  }

  std::string base_;
  std::string marker_;
  std::string mount_points_;
  RebootManagement::RebootFiles files_;
  PlatformStandin::DiskManagerStandin disks_;
  PlatformStandin::ComponentStandin component_;
  PlatformStandin::ServiceProviderStandin services_;
  Runtime::ServiceHolder holder_{&services_};
};

TEST_F(RebootLocationTest, AGuiPathLeadingWholeComponentsBecomesTheMountPoint) {
  WriteMountPoints(MountPointsDocument(Mount("/mnt/a", "disk-1") + Mount("/mnt/usb/", "disk-2")));
  disks_.SetGuiPath(u"disk-1", u"/media/disk1");
  disks_.SetGuiPath(u"disk-2", u"/media/usb/");
  const struct {
    const char16_t* uri;
    const char16_t* expected;
  } kCases[] = {
      {u"/media/disk1/x", u"/mnt/a/x"},
      {u"/media/disk1", u"/mnt/a"},
      {u"/media/disk1\\x", u"/mnt/a\\x"},
      {u"/media/disk10/x", u"/media/disk10/x"},
      {u"/media/disk1x", u"/media/disk1x"},
      {u"/Media/disk1/x", u"/Media/disk1/x"},
      {u"/media/disk", u"/media/disk"},
      {u"x/media/disk1/x", u"x/media/disk1/x"},
      {u"/media/usb/y/z", u"/mnt/usb/y/z"},
      {u"/media/usb", u"/media/usb"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(ConvertToUtf8(c.uri));
    EXPECT_EQ(Restored(c.uri), c.expected);
  }
}

TEST_F(RebootLocationTest, LogsTheFileAndTheRestoredUriWithoutItsPassword) {
  WriteMountPoints(MountPointsDocument(Mount("smb://admin:secret@nas/share", "disk-1")));
  disks_.SetGuiPath(u"disk-1", u"/media/disk1");
  TestSupport::LogCapture capture;
  EXPECT_EQ(Restored(u"/media/disk1/backups/a.tib"), u"smb://admin:secret@nas/share/backups/a.tib");
  EXPECT_EQ(TaggedLines(capture), (std::vector<std::string>{
                                      "2 | [reboot] open mount points file at " + mount_points_,
                                      "2 | [reboot] restored location uri: smb://admin@nas/share/backups/a.tib",
                                  }));
}

TEST_F(RebootLocationTest, OutsideARebootEnvironmentNothingIsRead) {
  WriteMountPoints(MountPointsDocument(Mount("/mnt/a", "disk-1")));
  disks_.SetGuiPath(u"disk-1", u"/media/disk1");
  ASSERT_EQ(std::remove(marker_.c_str()), 0);
  TestSupport::LogCapture capture;
  EXPECT_EQ(Restored(u"/media/disk1/x"), u"/media/disk1/x");
  EXPECT_TRUE(disks_.Questions().empty());
  EXPECT_TRUE(TaggedLines(capture).empty());
}

TEST_F(RebootLocationTest, WithoutADiskManagerNothingIsReadOrLogged) {
  WriteMountPoints(MountPointsDocument(Mount("/mnt/a", "disk-1")));
  disks_.SetGuiPath(u"disk-1", u"/media/disk1");
  services_.Remove(DiskManagement::kDiskManagerServiceId);
  TestSupport::LogCapture capture;
  EXPECT_EQ(Restored(u"/media/disk1/x"), u"/media/disk1/x");
  EXPECT_TRUE(TaggedLines(capture).empty());
}

TEST_F(RebootLocationTest, AServiceOfAnotherTypeThrows) {
  PlatformStandin::LocationManagerStandin locations;
  PlatformStandin::ComponentStandin other;
  other.Offer<LocationManagement::LocationManager>(&locations);
  services_.Register(DiskManagement::kDiskManagerServiceId, &other);
  WriteMountPoints(MountPointsDocument(Mount("/mnt/a", "disk-1")));
  const Common::Error e = TestSupport::ExpectThrows<Common::Error>([&] { Restored(u"/media/disk1/x"); });
  EXPECT_THAT(e, HasCode(Runtime::kServiceBadCastCode));
}

TEST_F(RebootLocationTest, MountsAreTriedInMountPointOrderAndTheFirstMatchWins) {
  const struct {
    const char16_t* gui_of_a;
    const char16_t* gui_of_b;
    const char16_t* expected;
  } kCases[] = {
      {u"/media/disk1", u"/media", u"/mnt/a/x"},
      {u"/media", u"/media/disk1", u"/mnt/a/disk1/x"},
  };
  // Listed with "/mnt/b" first: the map's order decides, not the file's.
  WriteMountPoints(MountPointsDocument(Mount("/mnt/b", "disk-b") + Mount("/mnt/a", "disk-a")));
  for (const auto& c : kCases) {
    SCOPED_TRACE(ConvertToUtf8(c.expected));
    PlatformStandin::DiskManagerStandin disks;
    component_.Offer<DiskManagement::DiskManager>(&disks);
    disks.SetGuiPath(u"disk-a", c.gui_of_a);
    disks.SetGuiPath(u"disk-b", c.gui_of_b);
    EXPECT_EQ(Restored(u"/media/disk1/x"), c.expected);
    EXPECT_EQ(disks.Questions(), std::vector<Common::String>{u"disk-a"});
  }
}

TEST_F(RebootLocationTest, FailedAndEmptyGuiPathsAreSkipped) {
  WriteMountPoints(MountPointsDocument(Mount("/mnt/a", "disk-1") + Mount("/mnt/b", "disk-2") +
                                       Mount("/mnt/c", "disk-3")));
  disks_.FailFor(u"disk-1", Common::Error(0xFC0031, u"Lookup failed", COMMON_ERROR_LOCATION()));
  disks_.SetGuiPath(u"disk-2", u"");
  disks_.SetGuiPath(u"disk-3", u"/media/disk3");
  TestSupport::LogCapture capture;
  EXPECT_EQ(Restored(u"/media/disk3/x"), u"/mnt/c/x");
  EXPECT_EQ(disks_.Questions(), (std::vector<Common::String>{u"disk-1", u"disk-2", u"disk-3"}));
  const std::vector<std::string> lines = TaggedLines(capture);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "2 | [reboot] open mount points file at " + mount_points_);
  EXPECT_EQ(lines[1], "4 | [reboot] failed to find gui path for disk-1: Error 0xfc0031: Lookup failed");
  EXPECT_EQ(lines.back(), "2 | [reboot] restored location uri: /mnt/c/x");
}

TEST_F(RebootLocationTest, TheFileIsReadAnewOnEveryCall) {
  disks_.SetGuiPath(u"disk-1", u"/media/disk1");
  WriteMountPoints(MountPointsDocument(Mount("/mnt/a", "disk-1")));
  EXPECT_EQ(Restored(u"/media/disk1/x"), u"/mnt/a/x");
  WriteMountPoints(MountPointsDocument(Mount("/mnt/z", "disk-1")));
  EXPECT_EQ(Restored(u"/media/disk1/x"), u"/mnt/z/x");
  ASSERT_EQ(std::remove(mount_points_.c_str()), 0);
  EXPECT_EQ(Restored(u"/media/disk1/x"), u"/media/disk1/x");
}

class MountPointsFileTest : public RebootLocationTest {
 protected:
  bool Read(MountPoints& mounts) { return GetMountPoints(mounts, mount_points_.c_str()); }
};

TEST_F(MountPointsFileTest, TheFirstElementOfAMountPointWinsAndAMissingAttributeIsEmpty) {
  WriteMountPoints(MountPointsDocument(Mount("/mnt/a", "first") + Mount("/mnt/b", "b") + Mount("/mnt/a", "second") +
                                       "  <mount_point mount_point=\"/mnt/c\"/>\n  <mount_point strid=\"d\"/>\n" +
                                       "  text between elements\n"));
  MountPoints mounts;
  EXPECT_TRUE(Read(mounts));
  EXPECT_EQ(mounts, (MountPoints{{u"", u"d"}, {u"/mnt/a", u"first"}, {u"/mnt/b", u"b"}, {u"/mnt/c", u""}}));
}

TEST_F(MountPointsFileTest, AnElementWithoutStridIsStillAskedFor) {
  WriteMountPoints(MountPointsDocument("  <mount_point mount_point=\"/mnt/a\"/>\n"));
  disks_.SetGuiPath(u"", u"/media/nameless");
  EXPECT_EQ(Restored(u"/media/nameless/x"), u"/mnt/a/x");
  EXPECT_EQ(disks_.Questions(), std::vector<Common::String>{u""});
}

TEST_F(MountPointsFileTest, UnknownChildrenAreLoggedAndSkipped) {
  WriteMountPoints(MountPointsDocument("  <disk id=\"1\"/>\n" + Mount("/mnt/a", "disk-1") + "  <mount_points/>\n"));
  TestSupport::LogCapture capture;
  MountPoints mounts;
  EXPECT_TRUE(Read(mounts));
  EXPECT_EQ(mounts, (MountPoints{{u"/mnt/a", u"disk-1"}}));
  EXPECT_EQ(TaggedLines(capture), (std::vector<std::string>{
                                      "2 | [reboot] open mount points file at " + mount_points_,
                                      "4 | [reboot] unknown tag in mount points disk",
                                      "4 | [reboot] unknown tag in mount points mount_points",
                                  }));
}

TEST_F(MountPointsFileTest, TheByteFormReadsAsTheText) {
  XmlTag* root = new XmlTag("mount_points");
  for (const auto& [mount_point, strid] : {std::pair{u"/mnt/b", u"disk-b"}, std::pair{u"/mnt/a", u"disk-a"}}) {
    auto* mount = new XmlTag("mount_point");
    mount->setString("mount_point", mount_point);
    mount->setString("strid", strid);
    root->insertChild(root->Text.size(), mount);
  }
  std::unique_ptr<Common::MemoryFile> bytes(Common::CreateMemoryFile());
  SaveXml(root, bytes.get(), kXmlBinary);
  delete root;
  WriteMountPoints(std::string(static_cast<const char*>(bytes->GetData()), bytes->GetSize()));
  MountPoints mounts;
  EXPECT_TRUE(Read(mounts));
  EXPECT_EQ(mounts, (MountPoints{{u"/mnt/a", u"disk-a"}, {u"/mnt/b", u"disk-b"}}));
}

TEST_F(MountPointsFileTest, AFileThatCannotBeUsedAnswersFalseWithItsLine) {
  const struct {
    const char* name;
    const char* contents;  // null: no file
    const char* line;
  } kCases[] = {
      {"missing", nullptr, "2 | [reboot] failed to open moint points file:"},
      {"not XML", "mount_points", "4 | [reboot] failed to parse mount points file at line 1, column 1"},
      {"end tag of another element",
       "<mount_points>\n  <mount_point mount_point=\"/mnt/a\" strid=\"d\">\n</mount_points>\n",
       "4 | [reboot] failed to parse mount points file at line 3, column 1"},
      {"another root", "<mounts>\n  <mount_point mount_point=\"/mnt/a\" strid=\"d\"/>\n</mounts>\n",
       "4 | [reboot] failed to parse mount points file: expected tag mount_points, got mounts"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::remove(mount_points_.c_str());
    if (c.contents != nullptr) WriteMountPoints(c.contents);
    TestSupport::TraceRecorder traces;
    TestSupport::LogCapture capture;
    MountPoints mounts{{u"/kept", u"k"}};
    EXPECT_FALSE(Read(mounts));
    EXPECT_EQ(mounts, (MountPoints{{u"/kept", u"k"}}));
    EXPECT_EQ(TaggedLines(capture), (std::vector<std::string>{
                                        "2 | [reboot] open mount points file at " + mount_points_,
                                        c.line,
                                    }));
    if (c.contents == nullptr) {
      ASSERT_EQ(traces.Errors().size(), 1u);
      EXPECT_EQ(traces.Errors()[0].level, 2u);
      EXPECT_TRUE(traces.Errors()[0].error.IsFailure());
    }
  }
}

}  // namespace
