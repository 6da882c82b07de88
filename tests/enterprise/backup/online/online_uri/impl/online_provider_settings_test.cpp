// Online provider settings: each provider's record read and built again, the account and box
// URIs of the maker's cloud, canonical texts and the errors.
#include "enterprise/backup/online/online_uri/impl/online_provider_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/trace.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

// Checks the way from an online storage URI to a typed record and back. The Get functions test the
// provider before they read and throw if it does not fit; the Make functions write the keys in
// sorted order, so the expected texts can be fixed strings. The Extract and Normalize functions
// join both steps and thereby drop keys that the target does not use. QueryOf shows the query with
// one level of escaping removed, while the full text of a URI escapes the whole query once more.
Common::String QueryOf(const Uri& uri) { return uri.GetQuery(); }

TEST(OnlineProviderSettings, AzureReadsItsKeysAndTheDefaultSuffix) {
  MicrosoftAzureInfo info = GetMicrosoftAzureInfo(Uri(u"omvx:/online?provider=MicrosoftAzure&account=a1"));
  EXPECT_EQ(info.Account, u"a1");
  EXPECT_EQ(info.Container, u"");
  EXPECT_FALSE(info.UseHttp);
  EXPECT_EQ(info.EndpointSuffix, u"core.windows.net");

  // With a blob endpoint given, the default suffix is not filled in.
  info = GetMicrosoftAzureInfo(Uri(u"omvx:/online?provider=MicrosoftAzure&account=a1&blob_endpoint=b"));
  EXPECT_EQ(info.BlobEndpoint, u"b");
  EXPECT_EQ(info.EndpointSuffix, u"");

  // The protocol is compared with its case, so "HTTP" does not switch to plain http.
  EXPECT_FALSE(GetMicrosoftAzureInfo(Uri(u"omvx:/online?provider=MicrosoftAzure&default_endpoints_protocol=HTTP")).UseHttp);
  EXPECT_TRUE(GetMicrosoftAzureInfo(Uri(u"omvx:/online?provider=MicrosoftAzure&default_endpoints_protocol=http")).UseHttp);

  // "bucket" and "stream" are not keys of this provider, and they must not disturb the others.
  info = GetMicrosoftAzureInfo(
      Uri(u"omvx:/online?provider=MicrosoftAzure&endpoint_suffix=e.example&container=c1&connection_id=k1&vault_id=v1"
          u"&access_tier=cool&bucket=ignored&stream=s"));
  EXPECT_EQ(info.EndpointSuffix, u"e.example");
  EXPECT_EQ(info.Container, u"c1");
  EXPECT_EQ(info.ConnectionId, u"k1");
  EXPECT_EQ(info.VaultId, u"v1");
  EXPECT_EQ(info.AccessTier, u"cool");
}

TEST(OnlineProviderSettings, AzureBuilderWritesAccountAndContainerAlways) {
  MicrosoftAzureInfo info;
  info.Account = u"acc";
  info.Container = u"c1";
  // This suffix is the default that reading fills in, so the builder leaves it out.
  info.EndpointSuffix = u"core.windows.net";
  EXPECT_EQ(QueryOf(MakeMicrosoftAzureUri(info)), u"account=acc&container=c1&provider=MicrosoftAzure");
  info.UseHttp = true;
  EXPECT_EQ(QueryOf(MakeMicrosoftAzureUri(info)),
            u"account=acc&container=c1&default_endpoints_protocol=http&provider=MicrosoftAzure");

  MicrosoftAzureInfo bare;
  // An empty suffix is left out just like the default one. Such a URI therefore reads back with
  // core.windows.net, not with an empty suffix.
  EXPECT_EQ(QueryOf(MakeMicrosoftAzureUri(bare)), u"account=&container=&provider=MicrosoftAzure");

  MicrosoftAzureInfo full;
  full.EndpointSuffix = u"e.example";
  full.BlobEndpoint = u"https://b.example/";
  full.ConnectionId = u"k1";
  full.VaultId = u"v1";
  full.AccessTier = u"hot";
  // Only the values are escaped at this level, with lower-case hex digits; the "&" and "=" between
  // them stay plain.
  EXPECT_EQ(QueryOf(MakeMicrosoftAzureUri(full)),
            u"access_tier=hot&account=&blob_endpoint=https%3a%2f%2fb.example%2f&connection_id=k1&container=&"
            u"endpoint_suffix=e.example&provider=MicrosoftAzure&vault_id=v1");
}

TEST(OnlineProviderSettings, GoogleLeavesTheDefaultPathOut) {
  // An empty path and a missing one both read as "/", which is why the builder can leave that path
  // out.
  EXPECT_EQ(GetGoogleInfo(Uri(u"omvx:/online?provider=Google&bucket=b1&path=")).Path, u"/");
  EXPECT_EQ(GetGoogleInfo(Uri(u"omvx:/online?provider=Google&bucket=b1")).Path, u"/");
  // The path is escaped twice: taking the query turns %252f into %2f, and reading the value turns
  // that into "/".
  EXPECT_EQ(GetGoogleInfo(Uri(u"omvx:/online?provider=Google&path=%252fdata")).Path, u"/data");

  GoogleInfo info;
  info.Bucket = u"b1";
  EXPECT_EQ(QueryOf(MakeGoogleUri(info)), u"bucket=b1&provider=Google");

  info.Path = u"/data";
  info.VaultId = u"vt1";
  EXPECT_EQ(QueryOf(MakeGoogleUri(info)), u"bucket=b1&path=%2fdata&provider=Google&vault_id=vt1");
  // The full text escapes the finished query again, so "=" becomes %3d, "&" becomes %26 and the
  // %2f of the path becomes %252f.
  EXPECT_EQ(MakeGoogleUriText(info),
            u"omvx:/online?bucket%3db1%26path%3d%252fdata%26provider%3dGoogle%26vault_id%3dvt1");
  // And the text reads back into the same record.
  const GoogleInfo again = GetGoogleInfo(Uri(MakeGoogleUriText(info)));
  EXPECT_EQ(again.Bucket, u"b1");
  EXPECT_EQ(again.Path, u"/data");
  EXPECT_EQ(again.VaultId, u"vt1");
  EXPECT_EQ(again.ConnectionId, u"");
}

TEST(OnlineProviderSettings, AmazonS3WritesBucketAndRegionAlways) {
  const AmazonS3Info info = GetAmazonS3Info(
      Uri(u"omvx:/online?provider=AmazonS3&region=eu-1&bucket=b1&storage_class=GLACIER&connection_id=k1"));
  EXPECT_EQ(info.Region, u"eu-1");
  EXPECT_EQ(info.Bucket, u"b1");
  // The path was not in the URI; it is filled in here and left out again when the record is
  // written below.
  EXPECT_EQ(info.Path, u"/");
  EXPECT_EQ(info.StorageClass, u"GLACIER");
  EXPECT_EQ(info.ConnectionId, u"k1");
  EXPECT_EQ(QueryOf(MakeAmazonS3Uri(info)),
            u"bucket=b1&connection_id=k1&provider=AmazonS3&region=eu-1&storage_class=GLACIER");
  EXPECT_EQ(QueryOf(MakeAmazonS3Uri(AmazonS3Info())), u"bucket=&provider=AmazonS3&region=");
}

// The query part is appended to a URI that already has a provider, so it is empty or starts with
// "&".
struct CertCase {
  std::u16string query_part;
  bool cert_verify;
};

TEST(OnlineProviderSettings, S3CompatibleCertVerifyIsZeroOrOne) {
  S3CompatibleInfo info;
  info.Endpoint = u"e1";
  info.Bucket = u"b1";
  info.CertVerify = false;
  // Only false is written. True is the default, so a location without the key has the certificate
  // verified.
  EXPECT_EQ(QueryOf(MakeS3CompatibleUri(info)), u"bucket=b1&cert_verify=0&endpoint=e1&provider=S3Compatible");
  EXPECT_FALSE(GetS3CompatibleInfo(MakeS3CompatibleUri(info)).CertVerify);
  info.CertVerify = true;
  EXPECT_EQ(QueryOf(MakeS3CompatibleUri(info)), u"bucket=b1&endpoint=e1&provider=S3Compatible");

  const CertCase cases[] = {{u"", true}, {u"&cert_verify=", true}, {u"&cert_verify=1", true}, {u"&cert_verify=0", false}};
  for (const CertCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.query_part));
    EXPECT_EQ(GetS3CompatibleInfo(Uri(u"omvx:/online?provider=S3Compatible" + c.query_part)).CertVerify, c.cert_verify);
  }

  // The value is compared as text, not read as a number: "00" and " 1" are refused, although they
  // would parse as 0 and 1.
  for (const std::u16string bad : {u"yes", u"00", u"true", u" 1"}) {
    SCOPED_TRACE(ConvertToUtf8(bad));
    const Common::Error e = ExpectThrows<Common::Error>(
        [&] { GetS3CompatibleInfo(Uri(u"omvx:/online?provider=S3Compatible&cert_verify=" + bad)); });
    EXPECT_THAT(e, HasCode(0x400286u));
    // Other failures in these tests share the code 0x400286, so the location id shows which check
    // has thrown.
    EXPECT_EQ(e.GetLocation().id, 0x428996DEDF0D8C56u);
  }

  const S3CompatibleInfo full = GetS3CompatibleInfo(Uri(
      u"omvx:/online?provider=S3Compatible&endpoint=e1&bucket=b1&path=p&s3_subtype=t&s3_auth_flavour=v4&vault_id=v1"));
  EXPECT_EQ(QueryOf(MakeS3CompatibleUri(full)),
            u"bucket=b1&endpoint=e1&path=p&provider=S3Compatible&s3_auth_flavour=v4&s3_subtype=t&vault_id=v1");
}

// Counts the errors traced at level 1.
class TracedErrors final : public Common::TraceLogic {
 public:
  // Registration lasts exactly as long as the object, so tracing can't reach it after its scope
  // ends.
  TracedErrors() { Common::AddTraceLogic(this); }
  ~TracedErrors() override { Common::RemoveTraceLogic(this); }
  void TraceError(uintptr_t, uint32_t level, const Common::Error& error) override {
    if (level == 1) codes.push_back(error.GetCode());
  }
  bool ForceAll() const override { return true; }
  // Holds the codes in the order they were traced, so a second trace of the same error shows up as
  // an extra entry.
  std::vector<uint32_t> codes;
};

struct WrongProviderCase {
  const char* getter;
  // The getters return different record types. A lambda without captures that drops the result
  // gives them all one pointer type.
  void (*call)(const Uri&);
  uint64_t location_id;
};

TEST(OnlineProviderSettings, GetterOfAnotherProviderFailsNamingTheUri) {
  const WrongProviderCase cases[] = {
      {"GetMicrosoftAzureInfo", [](const Uri& u) { GetMicrosoftAzureInfo(u); }, 0x428996DEDF0D8B80u},
      {"GetGoogleInfo", [](const Uri& u) { GetGoogleInfo(u); }, 0x428996DEDF0D8BCCu},
      {"GetAmazonS3Info", [](const Uri& u) { GetAmazonS3Info(u); }, 0x428996DEDF0D8C06u},
      {"GetS3CompatibleInfo", [](const Uri& u) { GetS3CompatibleInfo(u); }, 0x428996DEDF0D8C47u},
  };
  const Uri brimtel(u"omvx:/online?provider=Brimtel&storage=s1");
  for (const WrongProviderCase& c : cases) {
    SCOPED_TRACE(c.getter);
    // Created anew for each row, so the list starts empty and the check at the end of the loop
    // sees only the errors of this call.
    TracedErrors traced;
    const Common::Error e = ExpectThrows<Common::Error>([&] { c.call(brimtel); });
    EXPECT_THAT(e, HasCode(0x400486u));
    EXPECT_THAT(e, TextIs("The location \"omvx:/online?provider%3dBrimtel%26storage%3ds1\" is not an online storage of "
                          "the provider that the operation needs."));
    EXPECT_EQ(e.GetLocation().id, c.location_id);
    EXPECT_STREQ(e.GetLocation().function, c.getter);
    // The error must be traced once and not again on its way to the caller.
    EXPECT_EQ(traced.codes, std::vector<uint32_t>{0x400486u});
  }

  const Common::Error e =
      ExpectThrows<Common::Error>([] { GetAmazonS3Info(Uri(u"omvx:/online?provider=Google&bucket=b1")); });
  EXPECT_THAT(e, TextIs("The location \"omvx:/online?provider%3dGoogle%26bucket%3db1\" is not an online storage of "
                        "the provider that the operation needs."));
  // A URI that is no online location at all gives the same code here as one of another provider.
  EXPECT_THAT(ExpectThrows<Common::Error>([] { GetGoogleInfo(Uri(u"file:/x")); }), HasCode(0x400486u));
}

TEST(OnlineProviderSettings, AccountInfoReadsTheProtocolVersion) {
  struct VersionCase {
    std::u16string query;
    int32_t version;
  };
  // A missing, empty or unreadable version gives 0, and a number other than the known ones, such
  // as 7, gives -1. The value 65538 is 65536 + 2 and reads as 2, so only its low 16 bits count.
  const VersionCase cases[] = {
      {u"provider=Brimtel", 0},
      {u"provider=Brimtel&authProtoVersion=", 0},
      {u"provider=Brimtel&authProtoVersion=1", 1},
      {u"provider=Brimtel&authProtoVersion=2", 2},
      {u"provider=Brimtel&authProtoVersion=7", -1},
      {u"provider=Brimtel&authProtoVersion=65538", 2},
      {u"provider=Brimtel&authProtoVersion=x", 0},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.query));
    EXPECT_EQ(GetOnlineAccountInfo(Uri(u"omvx:/online?" + c.query)).AuthProtoVersion, c.version);
  }

  const OnlineStorageInfo storage{u"Brimtel", u"s1"};
  OnlineAccountInfo account{u"a1", -1};
  const Uri above = MakeAccountUri(storage, account);
  // The unknown version -1 is written out and survives the way back, whereas 0 is left out because
  // a missing key already reads as 0.
  EXPECT_EQ(QueryOf(above), u"account=a1&authProtoVersion=-1&provider=Brimtel&storage=s1");
  EXPECT_EQ(GetOnlineAccountInfo(above).AuthProtoVersion, -1);
  account.AuthProtoVersion = 0;
  EXPECT_EQ(QueryOf(MakeAccountUri(storage, account)), u"account=a1&provider=Brimtel&storage=s1");
}

TEST(OnlineProviderSettings, PutNeverReplacesButStorageAndVersionMayBeRemoved) {
  UriUtils::QueryMap map{{u"provider", u"Old"}, {u"storage", u"s0"}, {u"authProtoVersion", u"1"}, {u"account", u"a0"}};
  // The map already has all four keys, so the result below shows what a put does to an existing
  // entry: provider, storage and version keep their old values, but the account changes from "a0"
  // to "a1".
  PutOnlineStorageInfo(map, OnlineStorageInfo{u"Brimtel", u"s1"});
  PutOnlineAccountInfo(map, OnlineAccountInfo{u"a1", 2});
  EXPECT_EQ(map, (UriUtils::QueryMap{
                     {u"account", u"a1"}, {u"authProtoVersion", u"1"}, {u"provider", u"Old"}, {u"storage", u"s0"}}));
  // An empty storage and version 0 remove their keys. An empty account changes nothing, so "a1"
  // from the earlier call stays.
  PutOnlineStorageInfo(map, OnlineStorageInfo{u"Brimtel", u""});
  PutOnlineAccountInfo(map, OnlineAccountInfo{u"", 0});
  EXPECT_EQ(map, (UriUtils::QueryMap{{u"account", u"a1"}, {u"provider", u"Old"}}));

  // The space in the storage name becomes %20 in the query and %2520 in the full text.
  EXPECT_EQ(MakeStorageUriText(OnlineStorageInfo{u"Brimtel", u"s 1"}), u"omvx:/online?provider%3dBrimtel%26storage%3ds%25201");
  // The key "x" is not part of the account, yet it is kept: only the account's own keys are
  // touched.
  EXPECT_EQ(SetOnlineAccountInfo(u"omvx:/online?provider=Brimtel&x=1", OnlineAccountInfo{u"a1", 2}),
            u"omvx:/online?account%3da1%26authProtoVersion%3d2%26provider%3dBrimtel%26x%3d1");
}

TEST(OnlineProviderSettings, BoxAndAccountUrisKeepTheCloudKeysOnly) {
  const Uri uri(u"omvx:/online?provider=Brimtel&storage=s1&account=a1&computer=c1&stream=x");
  // The box URI is the account URI plus the computer; "stream" belongs to neither.
  EXPECT_EQ(QueryOf(ExtractBoxUri(uri)), u"account=a1&computer=c1&provider=Brimtel&storage=s1");
  EXPECT_EQ(QueryOf(ExtractAccountUri(uri)), u"account=a1&provider=Brimtel&storage=s1");
  const Uri no_computer(u"omvx:/online?provider=Brimtel&storage=s1&account=a1&stream=x");
  // The computer is written even when it is empty, whereas an empty account or storage is left
  // out, as the last check of this test shows.
  EXPECT_EQ(QueryOf(ExtractBoxUri(no_computer)), u"account=a1&computer=&provider=Brimtel&storage=s1");
  const Uri versioned(u"omvx:/online?provider=Brimtel&authProtoVersion=2&storage=s1&vault_id=v");
  EXPECT_EQ(QueryOf(ExtractAccountUri(versioned)), u"authProtoVersion=2&provider=Brimtel&storage=s1");
  EXPECT_EQ(QueryOf(MakeBoxUri(OnlineStorageInfo{u"Brimtel", u""}, OnlineAccountInfo{}, u"")),
            u"computer=&provider=Brimtel");
}

TEST(OnlineProviderSettings, ExtractorsRefuseOtherUrisWithTheInvalidUriError) {
  struct ExtractCase {
    std::u16string uri;
    const char* function;
    // Both extractors have the same signature, so they fit this pointer directly, without a lambda
    // around them.
    Uri (*extract)(const Uri&);
    uint64_t location_id;
  };
  // For each extractor, a wrong provider and a URI that is not online end with the same location
  // id, so one check answers for both.
  const ExtractCase cases[] = {
      {u"omvx:/online?provider=Google&bucket=b1", "ExtractAccountUri", ExtractAccountUri, 0x428996DEDF0D8D60u},
      {u"omvx:/online?provider=Google&bucket=b1", "ExtractBoxUri", ExtractBoxUri, 0x428996DEDF0D8D6Au},
      {u"file:/x", "ExtractAccountUri", ExtractAccountUri, 0x428996DEDF0D8D60u},
      {u"file:/x", "ExtractBoxUri", ExtractBoxUri, 0x428996DEDF0D8D6Au},
  };
  for (const ExtractCase& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + ConvertToUtf8(c.uri));
    TracedErrors traced;
    const Common::Error e = ExpectThrows<Common::Error>([&] { c.extract(Uri(c.uri)); });
    EXPECT_THAT(e, HasCode(0x400286u));
    EXPECT_EQ(e.GetLocation().id, c.location_id);
    EXPECT_EQ(traced.codes, std::vector<uint32_t>{0x400286u});
  }
  const Common::Error e = ExpectThrows<Common::Error>([] { ExtractBoxUri(Uri(u"file:/x")); });
  EXPECT_THAT(e, TextIs("The location \"file:/x\" is not a valid online storage location for this operation."));
}

// The expected query is the one read back from the normalized text, so it has one level of
// escaping less than the text itself.
struct NormalizeCase {
  std::u16string uri;
  std::u16string query;  // of the normalized text
};

TEST(OnlineProviderSettings, NormalizeGivesOneCanonicalTextPerLocation) {
  // Keys that only repeat a default go away, such as path=/, cert_verify=1 and the usual Azure
  // suffix. Keys foreign to the provider go as well, like the region for Google. A key that its
  // builder always writes can be added: the Azure row gains an empty container.
  const NormalizeCase cases[] = {
      {u"omvx:/online?provider=Brimtel&storage=&computer=", u"provider=Brimtel"},
      {u"omvx:/online?stream=s&provider=Brimtel&storage=s1&account=a1&computer=c1&authProtoVersion=2&vault_id=v",
       u"account=a1&authProtoVersion=2&computer=c1&provider=Brimtel&storage=s1"},
      {u"omvx:/online?provider=Google&bucket=b1&path=/&stream=s&region=r", u"bucket=b1&provider=Google"},
      {u"omvx:/online?provider=AmazonS3&bucket=b1&region=r&path=%252fp", u"bucket=b1&path=%2fp&provider=AmazonS3&region=r"},
      {u"omvx:/online?provider=S3Compatible&endpoint=e&bucket=b&cert_verify=1", u"bucket=b&endpoint=e&provider=S3Compatible"},
      {u"omvx:/online?provider=MicrosoftAzure&account=a&endpoint_suffix=core.windows.net&stream=s",
       u"account=a&container=&provider=MicrosoftAzure"},
      // An unknown provider value is kept as the maker's cloud keeps it.
      {u"omvx:/online?provider=Other&storage=s1&bucket=b", u"provider=Other&storage=s1"},
  };
  for (const NormalizeCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.uri));
    const Common::String normalized = NormalizeOnlineUri(c.uri);
    EXPECT_EQ(Uri(normalized).GetQuery(), c.query);
    // Normalizing a second time must change nothing, or two spellings of one location could not be
    // compared by their normalized texts.
    EXPECT_EQ(NormalizeOnlineUri(normalized), normalized);
  }
  // The account form drops the computer, which NormalizeOnlineUri keeps when it has a value.
  EXPECT_EQ(NormalizeCloudAccountUri(u"omvx:/online?provider=Brimtel&computer=c1&storage=s1"),
            u"omvx:/online?provider%3dBrimtel%26storage%3ds1");
}

TEST(OnlineProviderSettings, ALocationWithoutProviderIsRefused) {
  // The provider is missing, then empty, and then the URI is not an online one at all; all three
  // entry points must refuse each of them with the same code.
  for (const std::u16string uri : {u"omvx:/online?storage=s1", u"omvx:/online?provider=&storage=s1", u"file:/x"}) {
    SCOPED_TRACE(ConvertToUtf8(uri));
    EXPECT_THAT(ExpectThrows<Common::Error>([&] { NormalizeOnlineUri(uri); }), HasCode(0x400286u));
    EXPECT_THAT(ExpectThrows<Common::Error>([&] { GetOnlineStorageInfo(Uri(uri)); }), HasCode(0x400286u));
    EXPECT_THAT(ExpectThrows<Common::Error>([&] { GetCloudAccountInfo(uri); }), HasCode(0x400286u));
  }
  // This record joins what the storage and the account getters read separately, and it takes the
  // URI as text.
  const CloudAccountInfo cloud = GetCloudAccountInfo(u"omvx:/online?provider=Brimtel&storage=s1&account=a1&authProtoVersion=2");
  EXPECT_EQ(cloud.ProviderName, u"Brimtel");
  EXPECT_EQ(cloud.Storage, u"s1");
  EXPECT_EQ(cloud.Account, u"a1");
  EXPECT_EQ(cloud.AuthProtoVersion, 2);
}

}  // namespace
