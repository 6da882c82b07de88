// Volume URIs split into location and volume name, and the archive file-name helpers.
#include "enterprise/backup/utils/volume_uri_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "core/common/error.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/error_matchers.h"

namespace Backup::Utils {
namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;

struct SplitCase {
  std::u16string uri, location, name;
};

TEST(VolumeUriParser, SplitsEachKindOfPlace) {
  const SplitCase cases[] = {
      // Folders and shares: up to the last separator; only the name is decoded.
      {u"/home/user/backups/Archive.jvx", u"/home/user/backups/", u"Archive.jvx"},
      {u"/home/my%20dir/Archive%20A.jvx", u"/home/my%20dir/", u"Archive A.jvx"},
      {u"smb://server/share/dir/Archive%20A.jvx", u"smb://server/share/dir/", u"Archive A.jvx"},
      {u"C:\\backups\\Archive.jvx", u"C:\\backups\\", u"Archive.jvx"},
      {u"Archive.jvx", u"", u""},
      // The virtual file system: the query holds the real folder.
      {u"omvx:/local?file:///home/user/b/Archive.jvx", u"omvx:/local?file:/home/user/b/", u"Archive.jvx"},
      {u"omvx:/smb?smb://server/share/Archive.jvx", u"omvx:/smb?smb://server/share/", u"Archive.jvx"},
      {u"omvx:/local", u"", u""},
      {u"omvx:/local?file:/b/", u"omvx:/local?file:/b/", u""},
      // An inner URI without host and of another scheme: the whole URI text is split.
      {u"omvx:/kwop?kwop:/dir/Archive.jvx", u"omvx:/kwop?kwop:/dir/", u"Archive.jvx"},
      // A relative query reads as a "file" URI, whose text then stands in the query.
      {u"omvx:/ftp?name=a/Archive.jvx", u"omvx:/ftp?file:name%253da/", u"Archive.jvx"},
      // Devices: the fragment names the volume.
      {u"bsp://server1/store#Archive.jvx", u"bsp://server1/store", u"Archive.jvx"},
      {u"ujep:/tape?drive=1#Archive%201", u"ujep:/tape?drive%3d1", u"Archive 1"},
      {u"ujep:/qpv#V1", u"ujep:/qpv", u"V1"},
      // "/cd" through its query; any other "ujep" path as a folder text.
      {u"ujep:/cd?/media/cd/Archive.jvx", u"/media/cd/", u"Archive.jvx"},
      {u"ujep:/cd?omvx:/local?file:/m/Archive.jvx", u"omvx:/local?file:/m/", u"Archive.jvx"},
      {u"ujep:/other/Archive.jvx", u"ujep:/other/", u"Archive.jvx"},
      // Online storage: the normalized location and the "stream" value.
      {u"omvx:/online?provider=Google&bucket=b1&stream=Archive.jvx&x=1", u"omvx:/online?bucket%3db1%26provider%3dGoogle",
       u"Archive.jvx"},
      {u"omvx:/online?provider=Brimtel&storage=s1&computer=c1", u"omvx:/online?computer%3dc1%26provider%3dBrimtel%26storage%3ds1",
       u""},
      // A removable drive: the "path" value's folder, the rest decoded once more.
      {u"omvx:/removable?strid=D1&path=/dir/Archive%2520A.jvx", u"omvx:/removable?path%3d%252fdir%252f%26strid%3dD1",
       u"Archive A.jvx"},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.uri));
    Common::String location = u"old";
    Common::String name = u"old";
    SplitVolumeUri(c.uri, location, name);
    EXPECT_EQ(location, c.location);
    EXPECT_EQ(name, c.name);
  }
}

TEST(VolumeUriParser, VolumeUriIsTheTextOrTheOnlineLocationWithItsStream) {
  const Common::String device = u"bsp://server1/store#Archive.jvx";
  EXPECT_EQ(CreateVolumeNameParser(device)->GetVolumeUri(), device);
  const Common::String folder = u"/home/user/Archive.jvx";
  EXPECT_EQ(CreateVolumeNameParser(folder)->GetVolumeUri(), folder);
  EXPECT_EQ(CreateVolumeNameParser(u"ujep:/cd?/m/A.jvx")->GetVolumeUri(), u"/m/A.jvx");

  const auto online = CreateVolumeNameParser(u"omvx:/online?stream=A%2520B&provider=Google&bucket=b1");
  EXPECT_EQ(online->GetVolumeUri(), u"omvx:/online?bucket%3db1%26provider%3dGoogle%26stream%3dA%2520B");
  EXPECT_EQ(online->GetVolumeName(), u"A B");
  Common::String location, name;
  SplitVolumeUri(online->GetVolumeUri(), location, name);
  EXPECT_EQ(location, online->GetLocationUri());
  EXPECT_EQ(name, u"A B");
}

TEST(VolumeUriParser, ErrorsOfTheUriValueReachTheCaller) {
  Common::String location, name;
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { SplitVolumeUri(u"", location, name); }), HasCode(0x260001u));
  // A bad escape in the volume name.
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { SplitVolumeUri(u"/dir/A%zz.jvx", location, name); }),
              HasCode(0x260006u));
  // "/cd" without a query has no text to read.
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { SplitVolumeUri(u"ujep:/cd", location, name); }), HasCode(0x260001u));
}

TEST(VolumeUriParser, RemovablePathWithoutSeparatorIsReportedAndStillSplit) {
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                Common::String location, name;
                SplitVolumeUri(u"omvx:/removable?strid=D1&path=Archive.jvx", location, name);
                return location == u"omvx:/removable?path%3d%26strid%3dD1" && name == u"Archive.jvx";
              }),
              testing::ExitedWithCode(0),
              "Assertion failed: pos != Common::String::npos, file enterprise/backup/utils/volume_uri_parser.cpp, "
              "line 242");
}

TEST(VolumeUriParser, RemovableUris) {
  EXPECT_TRUE(IsRemovableUri(u"omvx:/removable?strid=1"));
  EXPECT_TRUE(IsRemovableUri(u"OMVX:/removable"));
  EXPECT_FALSE(IsRemovableUri(u"omvx:/Removable"));
  EXPECT_FALSE(IsRemovableUri(u"omvx:/local"));
  EXPECT_FALSE(IsRemovableUri(u""));
  Uri made = MakeRemovableUri(u"D 1", u"/a b/");
  EXPECT_EQ(made.GetQuery(), u"path=%2fa%20b%2f&strid=D%201");
  EXPECT_EQ(made.ToString(), u"omvx:/removable?path%3d%252fa%2520b%252f%26strid%3dD%25201");
}

struct ExtensionCase {
  std::u16string name;
  bool archive, jvx, jvxx;
};

TEST(VolumeUriParser, ArchiveExtensionsIgnoreAsciiCase) {
  const ExtensionCase cases[] = {
      {u"A.jvx", true, true, false},    {u"A.JVX", true, true, false},     {u"A.jvxx", true, false, true},
      {u"A.JvXx", true, false, true},   {u"A.jvx1", false, false, false},  {u"A.jv", false, false, false},
      {u"", false, false, false},       {u".jvx", true, true, false},      {u"jvx", false, false, false},
      {u"A.j\u0176x", false, false, false},
  };
  for (const ExtensionCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.name));
    EXPECT_EQ(HasArchiveExtension(c.name), c.archive);
    EXPECT_EQ(HasJvxExtension(c.name), c.jvx);
    EXPECT_EQ(HasJvxxExtension(c.name), c.jvxx);
  }
  EXPECT_FALSE(EndsWithNoCase(u"abc", u""));
  EXPECT_FALSE(EndsWithNoCase(u"c", u"bc"));
  EXPECT_TRUE(EndsWithNoCase(u"ABC", u"bc"));
  EXPECT_FALSE(EndsWithNoCase(u"A\u00c9", u"\u00e9"));  // only ASCII letters fold
}

struct DotCase {
  std::u16string name, base, extension;
};

TEST(VolumeUriParser, SplitsAtTheLastDot) {
  const DotCase cases[] = {
      {u"a.b.jvx", u"a.b", u".jvx"}, {u".jvx", u"", u".jvx"}, {u"name", u"name", u""},
      {u"", u"", u""},               {u"a.", u"a", u"."},
  };
  for (const DotCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.name));
    Common::String base = u"x", extension = u"x";
    SplitAtLastDot(c.name, base, extension);
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(extension, c.extension);
    EXPECT_EQ(GetNameWithoutExtension(c.name), c.base);
  }
}

}  // namespace
}  // namespace Backup::Utils
