// Online storage location URIs: provider kinds, single query values, the cloud storage test
// and the error convention.
#include "enterprise/backup/online/online_uri/impl/online_uri.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/trace.h"
#include "enterprise/backup/online/online_uri/backup_error.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

struct KindCase {
  std::u16string uri;
  OnlineProviderKind kind;
};

TEST(OnlineUri, TellsTheProviderKindByExactSchemePathAndValue) {
  const KindCase cases[] = {
      {u"omvx:/online?provider=Google&bucket=b1", OnlineProviderKind::Google},
      {u"OMVX:/online?provider=Google", OnlineProviderKind::Google},
      {u"omvx:/Online?provider=Google", OnlineProviderKind::None},
      {u"omvx:/online/?provider=Google", OnlineProviderKind::None},
      {u"omvx:/online?provider=google", OnlineProviderKind::None},
      {u"omvx:/online?provider=", OnlineProviderKind::None},
      {u"omvx:/online", OnlineProviderKind::None},
      {u"omvx:/local?provider=Google", OnlineProviderKind::None},
      {u"file:/x", OnlineProviderKind::None},
      {u"omvx:/online?provider=Brimtel&storage=s1", OnlineProviderKind::Brimtel},
      // The text the module writes for the same map.
      {u"omvx:/online?provider%3dBrimtel%26storage%3ds1", OnlineProviderKind::Brimtel},
      {u"omvx:/online?provider=MicrosoftAzure", OnlineProviderKind::MicrosoftAzure},
      {u"omvx:/online?provider=AmazonS3", OnlineProviderKind::AmazonS3},
      {u"omvx:/online?provider=S3Compatible", OnlineProviderKind::S3Compatible},
      // The first of repeated keys counts.
      {u"omvx:/online?provider=AmazonS3&provider=Google", OnlineProviderKind::AmazonS3},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.uri));
    EXPECT_EQ(GetOnlineProviderKind(c.uri), c.kind);
    EXPECT_EQ(GetOnlineProviderKind(Uri(c.uri)), c.kind);
  }
  EXPECT_EQ(GetOnlineProviderKind(Common::String()), OnlineProviderKind::None);
}

TEST(OnlineUri, ParseKeepsTheQueryOfAnOnlineUriWithoutProvider) {
  UriUtils::QueryMap map{{u"old", u"1"}};
  EXPECT_EQ(ParseOnlineUri(Uri(u"omvx:/online?bucket=b1"), map), OnlineProviderKind::None);
  EXPECT_EQ(map, (UriUtils::QueryMap{{u"bucket", u"b1"}}));

  // Another scheme or path leaves the map alone.
  map = {{u"old", u"1"}};
  EXPECT_EQ(ParseOnlineUri(Uri(u"omvx:/local?bucket=b1"), map), OnlineProviderKind::None);
  EXPECT_EQ(ParseOnlineUri(Uri(u"ftp://h/online?bucket=b1"), map), OnlineProviderKind::None);
  EXPECT_EQ(map, (UriUtils::QueryMap{{u"old", u"1"}}));

  // Keys keep their case.
  EXPECT_EQ(ParseOnlineUri(Uri(u"omvx:/online?Provider=Google&provider=S3Compatible"), map),
            OnlineProviderKind::S3Compatible);
  EXPECT_EQ(map, (UriUtils::QueryMap{{u"Provider", u"Google"}, {u"provider", u"S3Compatible"}}));
}

TEST(OnlineUri, ValuesAreDecodedOnceByTheLexerAndOnceByTheQueryMap) {
  const Uri twice(u"omvx:/online?provider=Google&bucket=a%2526b");
  EXPECT_EQ(GetQueryValue(twice, u"bucket"), u"a&b");

  UriUtils::QueryMap map;
  EXPECT_EQ(ParseOnlineUri(Uri(u"omvx:/online?provider=Google&bucket=a%26b"), map), OnlineProviderKind::Google);
  EXPECT_EQ(map, (UriUtils::QueryMap{{u"b", u""}, {u"bucket", u"a"}, {u"provider", u"Google"}}));
}

TEST(OnlineUri, QueryValuesAreReadWhateverTheScheme) {
  EXPECT_EQ(GetQueryValue(Uri(u"ftp://h/x?stream=s%201"), u"stream"), u"s 1");
  EXPECT_EQ(GetQueryValue(Uri(u"ftp://h/x?stream=s1"), u"Stream"), u"");
  EXPECT_EQ(GetStreamValue(u"omvx:/online?provider=Google&stream=v1"), u"v1");
  EXPECT_EQ(GetStreamValue(u"omvx:/online?provider=Google"), u"");

  EXPECT_FALSE(HasQueryValue(Uri(u"omvx:/online?provider=Brimtel&account="), u"account"));
  EXPECT_TRUE(HasQueryValue(Uri(u"omvx:/online?provider=Brimtel&account=a1"), u"account"));
  EXPECT_FALSE(HasQueryValue(Uri(u"omvx:/online?provider=Brimtel"), u"account"));
}

struct AddCase {
  std::u16string query, key, value, result;
};

TEST(OnlineUri, AddQueryValueRewritesTheQueryInKeyOrder) {
  const AddCase cases[] = {
      {u"b=2&a=x%20y", u"c", u"", u"a=x%20y&b=2"},
      {u"a=1", u"a", u"9", u"a=1"},
      {u"", u"k", u"v 1", u"k=v%201"},
      {u"", u"k", u"", u""},
      {u"b=2", u"a", u"1&2=3", u"a=1%262%3d3&b=2"},
      {u"a=1&a=2", u"b", u"/", u"a=1&b=%2f"},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.query + u" + " + c.key));
    EXPECT_EQ(AddQueryValue(c.query, c.key, c.value), c.result);
  }
}

TEST(OnlineUri, AddsComputerAndStreamThroughTheQuery) {
  EXPECT_EQ(AddStreamToUri(u"omvx:/online?provider=Google", u"s1"), u"omvx:/online?provider%3dGoogle%26stream%3ds1");
  EXPECT_EQ(AddStreamToUri(u"omvx:/online?provider=Google&stream=old", u"s1"),
            u"omvx:/online?provider%3dGoogle%26stream%3dold");
  EXPECT_EQ(AddComputerToUri(u"omvx:/online?provider=Brimtel", u"pc 1"),
            u"omvx:/online?computer%3dpc%25201%26provider%3dBrimtel");
  EXPECT_EQ(AddComputerToUri(u"omvx:/online?provider=Brimtel", u""), u"omvx:/online?provider%3dBrimtel");
  EXPECT_THAT(ExpectThrows<Common::Error>([] { AddStreamToUri(u"", u"s1"); }), HasCode(0x260001u));
}

struct StorageCase {
  std::u16string uri;
  bool without_storage;
};

TEST(OnlineUri, CloudUriWithoutStorageFollowsTheProtocolVersion) {
  const StorageCase cases[] = {
      {u"omvx:/online?provider=Brimtel", true},
      {u"omvx:/online?provider=Brimtel&storage=s1", true},
      {u"omvx:/online?provider=Brimtel&authProtoVersion=&storage=s1", true},
      {u"omvx:/online?provider=Brimtel&authProtoVersion=1&storage=s1", true},
      {u"omvx:/online?provider=Brimtel&authProtoVersion=0&storage=s1", true},
      {u"omvx:/online?provider=Brimtel&authProtoVersion=2&storage=s1", false},
      {u"omvx:/online?provider=Brimtel&authProtoVersion=2&storage=", true},
      {u"omvx:/online?provider=Brimtel&authProtoVersion=2", true},
      {u"omvx:/online?provider=Brimtel&authProtoVersion=3&storage=s1", false},
      {u"omvx:/online?provider=Brimtel&authProtoVersion=3", true},
      // 65538 keeps its low 16 bits: 2.
      {u"omvx:/online?provider=Brimtel&authProtoVersion=65538", true},
      {u"omvx:/online?provider=Brimtel&authProtoVersion=65538&storage=s1", false},
      // 65537 reads as 1, which needs no storage test.
      {u"omvx:/online?provider=Brimtel&authProtoVersion=65537&storage=s1", true},
      {u"omvx:/online?provider=Brimtel&authProtoVersion=x&storage=s1", true},
      {u"omvx:/online?provider=Brimtel&authProtoVersion=2x&storage=s1", false},
      {u"omvx:/online?provider=Google&bucket=b", false},
      {u"omvx:/online?provider=S3Compatible", false},
      {u"omvx:/online?storage=s1", false},
      {u"file:/x", false},
  };
  for (const StorageCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.uri));
    EXPECT_EQ(IsCloudUriWithoutStorage(c.uri), c.without_storage);
    EXPECT_EQ(IsCloudUriWithoutStorage(Uri(c.uri)), c.without_storage);
  }
  EXPECT_FALSE(IsCloudUriWithoutStorage(Common::String()));
}

// Keeps each error traced at level 1.
class LevelOneErrors final : public Common::TraceLogic {
 public:
  LevelOneErrors() { Common::AddTraceLogic(this); }
  ~LevelOneErrors() override { Common::RemoveTraceLogic(this); }
  void TraceError(uintptr_t, uint32_t level, const Common::Error& error) override {
    levels.push_back(level);
    errors.push_back(error);
  }
  bool ForceAll() const override { return true; }
  std::vector<uint32_t> levels;
  std::vector<Common::Error> errors;
};

TEST(OnlineUri, ErrorsAreTracedAtLevelOneThenThrownAsCommonErrors) {
  LevelOneErrors traced;
  const Uri uri(u"omvx:/online?provider=Google&bucket=b1");
  const Common::Error thrown = ExpectThrows<Common::Error>([&] {
    OnlineUriDetail::ThrowOnlineUriError(Backup::kErrorOtherOnlineProvider, "GetAmazonS3Info", 434, uri);
  });
  EXPECT_THAT(thrown, HasCode(0x400486u));
  EXPECT_THAT(thrown, TextIs("The location \"omvx:/online?provider%3dGoogle%26bucket%3db1\" is not an online storage of "
                             "the provider that the operation needs."));
  EXPECT_EQ(thrown.GetLocation().id, 0x428996DEDF0D8C06u);
  EXPECT_STREQ(thrown.GetLocation().function, "GetAmazonS3Info");
  EXPECT_STREQ(thrown.GetLocation().file, "enterprise/backup/online/online_uri/impl/online_uri.cpp");
  EXPECT_EQ(thrown.GetLocation().line, 434u);
  EXPECT_TRUE(thrown.GetReason().IsSuccess());
  ASSERT_EQ(traced.levels, std::vector<uint32_t>{1});
  EXPECT_EQ(traced.errors[0].GetHead(), thrown.GetHead());
}

}  // namespace
