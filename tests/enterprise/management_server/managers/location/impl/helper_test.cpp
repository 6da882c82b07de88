// Location kinds told from storage URIs.
#include "enterprise/management_server/managers/location/impl/helper.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace LocationManagement {
namespace {

struct KindCase {
  std::u16string uri;
  LocationKind kind;
};

TEST(AnalyzeScheme, SortsLocationsByRule) {
  const KindCase cases[] = {
      // tape prefixes on the raw text, whatever follows
      {u"ujep:/tape", LocationKind::TAPE_LOCATION},
      {u"ujep:///tape", LocationKind::TAPE_LOCATION},
      {u"omvx:/tape", LocationKind::TAPE_LOCATION},
      {u"omvx:/tape[x]#a#b", LocationKind::TAPE_LOCATION},
      {u"ujep:/tapes", LocationKind::TAPE_LOCATION},
      {u"bsp://server1/store", LocationKind::STORAGE_SERVER_LOCATION},
      {u"bsp:x", LocationKind::STORAGE_SERVER_LOCATION},
      {u"omvx:/local?ujep:/qpv", LocationKind::QPV_LOCATION},
      {u"omvx:/local?ujep://h/qpv", LocationKind::QPV_LOCATION},
      {u"omvx:/local?ujep:/cd", LocationKind::LOCAL_FOLDER_LOCATION},
      {u"omvx:/local?x=1", LocationKind::LOCAL_FOLDER_LOCATION},
      {u"omvx:/local", LocationKind::LOCAL_FOLDER_LOCATION},
      {u"ujep:/qpv", LocationKind::QPV_LOCATION},
      {u"omvx:/removable", LocationKind::REMOVABLE_DRIVE_LOCATION},
      {u"ftp://user1@server1/dir", LocationKind::FTP_LOCATION},
      {u"kwop://server1/dir", LocationKind::FTP_LOCATION},
      {u"sftp://server1/dir", LocationKind::SFTP_LOCATION},
      {u"ujep://host/tape", LocationKind::TAPE_LOCATION},
      {u"ujep:/cd", LocationKind::CD_LOCATION},
      {u"fd0:/", LocationKind::REMOVABLE_DRIVE_LOCATION},
      {u"fd1:x", LocationKind::REMOVABLE_DRIVE_LOCATION},
      {u"smb://server1/share", LocationKind::NETWORK_SHARE_LOCATION},
      {u"\\\\server1\\share", LocationKind::NETWORK_SHARE_LOCATION},
      {u"file://server1/share", LocationKind::NETWORK_SHARE_LOCATION},
      {u"nfs://server1/export", LocationKind::NFS_SHARE_LOCATION},
      {u"omvx:/online?provider=1", LocationKind::ONLINE_LOCATION},
      {u"omvx:/ftp", LocationKind::FTP_LOCATION},
      {u"omvx:/kwop", LocationKind::FTP_LOCATION},
      {u"omvx:/sftp", LocationKind::SFTP_LOCATION},
      {u"omvx:/smb", LocationKind::NETWORK_SHARE_LOCATION},
      {u"/home/user1/backups", LocationKind::LOCAL_FOLDER_LOCATION},
      {u"C:\\backup", LocationKind::LOCAL_FOLDER_LOCATION},
      {u"file:///var/backups", LocationKind::LOCAL_FOLDER_LOCATION},
      {u"backups", LocationKind::LOCAL_FOLDER_LOCATION},
      {u"OMVX:/TAPE", LocationKind::UNKNOWN_LOCATION},  // prefixes are case-sensitive; the path too
      {u"Omvx:/online", LocationKind::ONLINE_LOCATION},  // the parsed scheme is lower case
      {u"http://server1/x", LocationKind::LOCAL_FOLDER_LOCATION},
      {u"esx://server1/x", LocationKind::LOCAL_FOLDER_LOCATION},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.uri));
    EXPECT_EQ(LocationKindName(AnalyzeScheme(c.uri)), LocationKindName(c.kind));
  }
}

TEST(AnalyzeScheme, OwnSchemesWithoutARuleAreUnknown) {
  for (const char16_t* uri : {u"ujep:/tap", u"omvx:/other", u"yuq:/x", u"yuq://h/online", u"ujep:/"}) {
    SCOPED_TRACE(ConvertToUtf8(uri));
    TestSupport::LogCapture capture(1);
    EXPECT_EQ(AnalyzeScheme(uri), LocationKind::UNKNOWN_LOCATION);
    EXPECT_EQ(capture.Lines().size(), 1u);
  }
}

TEST(AnalyzeScheme, WritesOneDetailLineForAnUnknownKind) {
  TestSupport::LogCapture capture(1);
  EXPECT_EQ(AnalyzeScheme(u"yuq:/x"), LocationKind::UNKNOWN_LOCATION);
  EXPECT_EQ(capture.Lines(),
            (std::vector<std::string>{
                "1 main enterprise/management_server/managers/location/impl/helper.cpp:168 "
                "LocationManagement::LocationKind LocationManagement::AnalyzeScheme(const Common::String&) | "
                "Failed to deduce kind for uri 'yuq:/x'"}));
}

TEST(AnalyzeScheme, UnreadableTextsFail) {
  EXPECT_THAT(TestSupport::ExpectThrows<Common::Error>([] { AnalyzeScheme(u""); }), TestSupport::HasCode(0x260001u));
  EXPECT_THAT(TestSupport::ExpectThrows<Common::Error>([] { AnalyzeScheme(u"sftp://h/a[b"); }),
              TestSupport::HasCode(0x260002u));
  // The query of the local reference is read as a URI of its own.
  EXPECT_THAT(TestSupport::ExpectThrows<Common::Error>([] { AnalyzeScheme(u"omvx:/local?ab:x%4"); }),
              TestSupport::HasCode(0x260002u));
}

TEST(LocationKind, TextFormIsTheEnumeratorName) {
  const std::pair<LocationKind, const char*> names[] = {
      {LocationKind::UNKNOWN_LOCATION, "UNKNOWN_LOCATION"},
      {LocationKind::LOCAL_FOLDER_LOCATION, "LOCAL_FOLDER_LOCATION"},
      {LocationKind::NETWORK_SHARE_LOCATION, "NETWORK_SHARE_LOCATION"},
      {LocationKind::FTP_LOCATION, "FTP_LOCATION"},
      {LocationKind::SFTP_LOCATION, "SFTP_LOCATION"},
      {LocationKind::CD_LOCATION, "CD_LOCATION"},
      {LocationKind::TAPE_LOCATION, "TAPE_LOCATION"},
      {LocationKind::STORAGE_SERVER_LOCATION, "STORAGE_SERVER_LOCATION"},
      {LocationKind::QPV_LOCATION, "QPV_LOCATION"},
      {LocationKind::REMOVABLE_DRIVE_LOCATION, "REMOVABLE_DRIVE_LOCATION"},
      {LocationKind::ONLINE_LOCATION, "ONLINE_LOCATION"},
      {LocationKind::NFS_SHARE_LOCATION, "NFS_SHARE_LOCATION"},
      {LocationKind::ESX_LOCATION, "ESX_LOCATION"},
  };
  uint32_t value = 0;
  for (const auto& [kind, name] : names) {
    EXPECT_EQ(static_cast<uint32_t>(kind), value++);
    EXPECT_EQ(LocationKindName(kind), name);
  }
}

TEST(AnalyzeSchemeConcurrency, RunsOnManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<int> failures(6, 0);
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 200; ++i) {
        if (AnalyzeScheme(u"smb://server1/share") != LocationKind::NETWORK_SHARE_LOCATION) ++failures[t];
        if (AnalyzeScheme(u"omvx:/local?ujep:/qpv") != LocationKind::QPV_LOCATION) ++failures[t];
        if (AnalyzeScheme(u"/var/backups") != LocationKind::LOCAL_FOLDER_LOCATION) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 6; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace LocationManagement
