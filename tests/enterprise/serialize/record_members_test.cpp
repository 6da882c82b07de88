// Tests of plain records described by their member lists: deep equality and the printout.
#include "enterprise/serialize/record_members.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "enterprise/generated/credentials_common.h"
#include "enterprise/generated/security_manager_common.h"

namespace RecordMembersTest {

struct Inner {
  uint16_t Port = 0;
  std::string Host;
};

// A member of every form the helpers know, two of them secrets.
struct Outer {
  bool Enabled = false;
  int64_t Offset = -1;
  Common::String Name;
  Common::String ProxyPassword;
  AccessManagement::Logon Account;
  SecurityManagement::X509Certificate Certificate;
  Core::Optional<Inner> Server;
  std::vector<Inner> Mirrors;
  std::list<Common::String> Tags;
  std::vector<uint8_t> Blob;
  std::map<Common::String, uint32_t> Sizes;
};

}  // namespace RecordMembersTest

template <>
struct Serialization::Members<RecordMembersTest::Inner> {
  using T = RecordMembersTest::Inner;
  static constexpr auto kFields = std::make_tuple(Field("Port", &T::Port), Field("Host", &T::Host));
};
template <>
struct Serialization::Members<RecordMembersTest::Outer> {
  using T = RecordMembersTest::Outer;
  static constexpr auto kFields =
      std::make_tuple(Field("Enabled", &T::Enabled), Field("Offset", &T::Offset), Field("Name", &T::Name),
                      Field("ProxyPassword", &T::ProxyPassword), Field("Account", &T::Account),
                      Field("Certificate", &T::Certificate), Field("Server", &T::Server),
                      Field("Mirrors", &T::Mirrors), Field("Tags", &T::Tags), Field("Blob", &T::Blob),
                      Field("Sizes", &T::Sizes));
};

namespace {

using RecordMembersTest::Outer;

Outer Filled() {
  Outer value;
  value.Enabled = true;
  value.Name = u"caf\u00e9";
  value.ProxyPassword = u"proxy-secret";
  value.Account = {u"user", u"account-secret"};
  value.Certificate = {{1, 2, 3}, {0x73, 0x65, 0x63}};
  value.Server.Set({443, "example.org"});
  value.Mirrors = {{80, "a"}, {81, "b"}};
  value.Tags = {u"x", u"y"};
  value.Blob = {9, 9};
  value.Sizes = {{u"b", 2}, {u"a", 1}};
  return value;
}

TEST(RecordMembers, PrintsEveryMemberInOrderWithSecretsHidden) {
  std::ostringstream out;
  Serialization::PrintMembers(Filled(), out);
  EXPECT_EQ(out.str(),
            "{Enabled: true, Offset: -1, Name: \"caf\xC3\xA9\", ProxyPassword: ***, Account: {UserName: \"user\", "
            "Password: ***}, Certificate: {Body: 3 bytes, Key: ***}, Server: {Port: 443, Host: \"example.org\"}, "
            "Mirrors: [{Port: 80, Host: \"a\"}, {Port: 81, Host: \"b\"}], Tags: [\"x\", \"y\"], Blob: 2 bytes, "
            "Sizes: {\"a\": 1, \"b\": 2}}");
}

TEST(RecordMembers, ANullOptionalPrintsAsNull) {
  std::ostringstream out;
  Serialization::PrintMembers(RecordMembersTest::Inner(), out);
  Outer value;
  value.Server.Value.Port = 1;
  Serialization::PrintMembers(value, out);
  EXPECT_THAT(out.str(), ::testing::StartsWith("{Port: 0, Host: \"\"}{Enabled: false, Offset: -1"));
  EXPECT_THAT(out.str(), ::testing::HasSubstr("Server: null, Mirrors: []"));
}

TEST(RecordMembers, EqualityReachesEveryMember) {
  EXPECT_TRUE(Serialization::MembersEqual(Filled(), Filled()));
  const std::vector<std::pair<const char*, void (*)(Outer&)>> changes = {
      {"a bool", [](Outer& v) { v.Enabled = false; }},
      {"a signed number", [](Outer& v) { v.Offset = 0; }},
      {"a secret text", [](Outer& v) { v.ProxyPassword = u"other"; }},
      {"a tabled record", [](Outer& v) { v.Account.Password = u"other"; }},
      {"an obscured member", [](Outer& v) { v.Certificate.Key.push_back(0); }},
      {"an optional's flag", [](Outer& v) { v.Server.IsNull = true; }},
      {"a null optional's value",
       [](Outer& v) {
         v.Server.IsNull = true;
         v.Server.Value.Port = 0;
       }},
      {"a record in a vector", [](Outer& v) { v.Mirrors[1].Host = "c"; }},
      {"a list's length", [](Outer& v) { v.Tags.pop_back(); }},
      {"bytes", [](Outer& v) { v.Blob[0] = 8; }},
      {"a map's value", [](Outer& v) { v.Sizes[u"a"] = 3; }},
      {"a map's key",
       [](Outer& v) {
         v.Sizes.erase(u"a");
         v.Sizes[u"c"] = 1;
       }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    Outer changed = Filled();
    change(changed);
    EXPECT_FALSE(Serialization::MembersEqual(changed, Filled()));
  }
  // Two null optionals whose held values differ are unequal too: a null optional still holds
  // a value that a writer may carry on.
  Outer a;
  Outer b;
  b.Server.Value.Port = 7;
  EXPECT_FALSE(Serialization::MembersEqual(a, b));
}

}  // namespace
