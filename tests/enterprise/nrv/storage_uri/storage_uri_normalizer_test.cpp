// Tests of the canonical forms of storage location URIs.
#include "enterprise/nrv/storage_uri/storage_uri_normalizer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "enterprise/common/strings/utf8.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;

// The normal form as UTF-8, or "throws" and the error's description.
std::string Normalized(const Common::String& text) {
  try {
    return ConvertToUtf8(NormalizeStorageUri(text));
  } catch (const Common::Error& e) {
    return "throws " + Common::Error::GetDescriptionUtf8(e);
  }
}

struct NormalizeCase {
  const char16_t* input;
  const char16_t* output;
};

TEST(NormalizeStorageUri, GivesTheCanonicalFormOfEachKindOfLocation) {
  const NormalizeCase cases[] = {
      {u"", u""},
      {u"file:/var/backup", u"/var/backup/"},
      {u"file:/var/backup/Daily.jvx", u"/var/backup/"},
      {u"file:/var/backup/Daily.JVXX", u"/var/backup/"},
      {u"file:C:%5CBackups%5CDaily.jvx", u"C:/Backups/"},
      {u"/var/backup", u"/var/backup/"},
      {u"/var/backup/", u"/var/backup/"},
      {u"C:\\Backups\\Daily.jvx", u"C:/Backups/"},
      {u"file://fileserver/share/dir", u"//fileserver/share/dir/"},
      {u"smb://fileserver/share/dir/Daily.jvx", u"//fileserver/share/dir/"},
      {u"smb://FileServer/Share/Dir", u"//FileServer/Share/Dir/"},
      {u"nfs://fileserver/export/dir", u"nfs://fileserver/export/dir/"},
      {u"nfs://FileServer/export/dir/Daily.jvx", u"nfs://FileServer/export/dir/"},
      {u"ftp://FileServer/Dir/Daily.jvx", u"ftp://fileserver/Dir/"},
      {u"ftp://FileServer/Dir", u"ftp://fileserver/Dir/"},
      {u"sftp://FileServer:22/Dir", u"sftp://fileserver:22/Dir/"},
      {u"kwop://Host/Dir/", u"kwop://host/Dir/"},
      {u"bsp://Node/Vault", u"bsp://node/Vault/"},
      {u"omvx:/local?file:/mnt/data", u"/mnt/data/"},
      {u"omvx:/local?file:/mnt/data/Weekly.jvx", u"/mnt/data/"},
      {u"ujep:/tape?LIB1", u"ujep:/tape?LIB1"},
      {u"ujep:///tape?LIB1#x", u"ujep:///tape?LIB1#x"},
      {u"omvx:/tape?anything", u"omvx:/tape?anything"},
      {u"ujep:/qpv", u"ujep:/qpv"},
      {u"omvx:/local?file:/qpv", u"ujep:/qpv"},
      // An element without an archive extension stays and gains the "/".
      {u"/var/backup/dir.d", u"/var/backup/dir.d/"},
      // An archive file name alone leaves nothing.
      {u"Daily.jvx", u""},
      // A decoded backslash of a local URI becomes "/".
      {u"file:/var/a%5Cb", u"/var/a/b/"},
      // "smb:" goes only before a "/"; a local wrapper keeps what it wraps as a path.
      {u"smb:", u"smb:/"},
      {u"smb:/", u"/"},
      {u"omvx:/local?ftp://Host/Dir", u"ftp://Host/Dir/"},
      // Schemes outside the lists come back as they are.
      {u"http://Host/x", u"http://Host/x"},
      {u"omvx:/cd?http://host/x", u"omvx:/cd?http://host/x"},
      {u"yuq:/A/B/C", u"yuq:/A/B/C"},
  };
  for (const NormalizeCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.input));
    EXPECT_EQ(Normalized(c.input), ConvertToUtf8(c.output));
  }
}

TEST(NormalizeStorageUri, SchemesAreComparedAsTheUriValueReadsThem) {
  // The URI value lower-cases schemes, so these take the rules of their lower-case names; only
  // the texts' own prefixes keep their case.
  const NormalizeCase cases[] = {
      {u"FILE:/var/backup", u"FILE:/var/backup/"},
      {u"SMB://FileServer/Share", u"SMB://FileServer/Share/"},
      {u"FTP://FileServer/Dir", u"ftp://fileserver/Dir/"},
  };
  for (const NormalizeCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.input));
    EXPECT_EQ(Normalized(c.input), ConvertToUtf8(c.output));
  }
}

TEST(NormalizeStorageUri, OnlineUrisAreRebuiltFromTheirProvidersSettings) {
  EXPECT_EQ(ConvertToUtf8(NormalizeStorageUri(u"omvx:/online?provider=Google&bucket=b1&stream=s&extra=1")),
            "omvx:/online?bucket%3db1%26provider%3dGoogle");
  // Nothing to rebuild and no "computer" or "account": the URI's own text.
  EXPECT_EQ(ConvertToUtf8(NormalizeStorageUri(u"omvx:/online")), "omvx:/online");
}

class NamingNormalizer : public StorageUriNormalizer {
 public:
  Common::String NormalizeOnlineUri(const Uri&) override { return u"online rule"; }
  Common::String GetRemovableLocationUri(const Uri&) override { return u"removable rule"; }
};

TEST(NormalizeStorageUri, OnlineAndRemovableLocationsGoThroughTheNormalizer) {
  NamingNormalizer normalizer;
  EXPECT_EQ(NormalizeStorageUri(normalizer, u"omvx:/online?provider=Google&bucket=b1"), u"online rule");
  EXPECT_EQ(NormalizeStorageUri(normalizer, u"omvx:/removable?path=%2Fmedia&strid=S1"), u"removable rule");
  EXPECT_EQ(NormalizeStorageUri(normalizer, u"smb://fileserver/share"), u"//fileserver/share/");
}

TEST(NormalizeStorageUri, ATextTheUriValueRefusesThrows) {
  EXPECT_THAT(ExpectThrows<Common::Error>([] { (void)NormalizeStorageUri(u"abc://server1/a[1]"); }),
              HasCode(0x260002u));
  // An "omvx" location without a query wraps the empty text, which the URI value refuses.
  EXPECT_THAT(ExpectThrows<Common::Error>([] { (void)NormalizeStorageUri(u"omvx:/cd"); }), HasCode(0x260001u));
}

TEST(UriToLocalPath, TurnsFileUrisIntoPaths) {
  const NormalizeCase cases[] = {
      {u"", u""},
      {u"/var/backup", u"/var/backup"},
      {u"smb://host/share", u"smb://host/share"},
      {u"file:/var/my%20backup", u"/var/my backup"},
      {u"file://fileserver/share/dir", u"\\\\fileserver/share/dir"},
      {u"FILE:/var", u"FILE:/var"},
  };
  for (const NormalizeCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.input));
    EXPECT_EQ(ConvertToUtf8(UriToLocalPath(c.input)), ConvertToUtf8(c.output));
  }
}

TEST(LowerCaseSchemeAndHost, LowerCasesUpToThePathOrTheWholeText) {
  const NormalizeCase cases[] = {
      {u"FTP://Host.Example/Dir/File", u"ftp://host.example/Dir/File"},
      {u"FTP://Host.Example", u"ftp://host.example"},
      {u"FTP://", u"ftp://"},
      {u"NoSlashes", u"noslashes"},
      {u"", u""},
  };
  for (const NormalizeCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.input));
    EXPECT_EQ(ConvertToUtf8(LowerCaseSchemeAndHost(c.input)), ConvertToUtf8(c.output));
  }
}

TEST(LowerCasePrefix, LowerCasesTheGivenCount) {
  EXPECT_EQ(LowerCasePrefix(u"ABCdEF", 3), u"abcdEF");
  EXPECT_EQ(LowerCasePrefix(u"ABC", 3), u"abc");
  EXPECT_EQ(LowerCasePrefix(u"ABC", 0), u"ABC");
}

TEST(LowerCasePrefix, ACountPastTheEndIsReportedAndTheTextKept) {
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                const bool kept = LowerCasePrefix(u"ABC", 4) == u"ABC";
                return kept && TestSupport::CapturedAssertions() ==
                                   "Assertion failed: !\"Out of index access\", file storage_uri_normalizer, "
                                   "line 45\n";
              }),
              ::testing::ExitedWithCode(0), "");
}

TEST(StripArchiveFileName, CutsOnlyArchiveFileNames) {
  const NormalizeCase cases[] = {
      {u"/a/b/Daily.jvx", u"/a/b/"},
      {u"C:\\a\\Daily.jvxx", u"C:\\a\\"},
      {u"/a/b/Daily.txt", u"/a/b/Daily.txt"},
      {u"Daily.jvx", u""},
      {u"", u""},
  };
  for (const NormalizeCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.input));
    Common::String path = c.input;
    StripArchiveFileName(path);
    EXPECT_EQ(ConvertToUtf8(path), ConvertToUtf8(c.output));
  }
}

TEST(UnwrapVirtualLocationUri, GivesTheQueryOfOmvxUrisOnly) {
  EXPECT_EQ(UnwrapVirtualLocationUri(u"omvx:/local?file:/mnt/data"), u"file:/mnt/data");
  EXPECT_EQ(UnwrapVirtualLocationUri(u"smb://host/share?x"), u"smb://host/share?x");
  EXPECT_EQ(UnwrapVirtualLocationUri(u""), u"");
}

TEST(IsVmFileUri, IsTrueForThePathVmfileUnderAnyScheme) {
  const struct {
    const char16_t* text;
    bool expected;
  } cases[] = {
      {u"file:/vmfile", true},        {u"omvx:/vmfile", true}, {u"omvx:/vmfile?x=1", true},
      {u"omvx:/vmfile/x", false},     {u"/vmfiles", false},    {u"", false},
      {u"abc://server1/a[1]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.text));
    EXPECT_EQ(IsVmFileUri(c.text), c.expected);
  }
}

}  // namespace
