// Tests of the credentials and logon records' writers and readers.
#include "enterprise/generated/credentials_common.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/serialize/tree_recorder.h"
#include "tests/support/error_matchers.h"

namespace CredentialsCommonTest {

// A record with a logon field and an optional credentials field.
struct Account {
  AccessManagement::Logon Logon;
  Core::Optional<Common::Credentials> Spare;
  bool operator==(const Account&) const = default;
};

const Serialization::MetaInfo kAccountRecord = Serialization::MakeTypeRecord("Test::Account");

}  // namespace CredentialsCommonTest

using CredentialsCommonTest::Account;

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Account>() {
  return CredentialsCommonTest::kAccountRecord;
}
template <>
struct Serialization::Table<Account> {
  static constexpr uint64_t kModule = 0;
  static constexpr auto kFields = std::make_tuple(Field("Logon", &Account::Logon), Field("Spare", &Account::Spare));
};

namespace {

using namespace TestSupport;
using AccessManagement::Logon;
using Common::Credentials;
using SerializeTest::TreeDeserializer;
using SerializeTest::TreeSerializer;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

Core::Optional<Credentials> Held(const char16_t* user, const char16_t* password) {
  return Core::Optional<Credentials>(Credentials{user, password});
}

TEST(Credentials, BothTextsAreWrittenAlsoWhenEmpty) {
  TreeSerializer s;
  s << Credentials{};
  EXPECT_EQ(s.Tree(), "UserName:text= Password:text=");
  TreeSerializer t;
  t << Credentials{u"alice", u"pw"};
  EXPECT_EQ(t.Tree(), "UserName:text=alice Password:text=pw");
}

TEST(Credentials, ALogonWritesTheSameChildrenUnderItsOwnType) {
  TreeSerializer credentials;
  credentials << Credentials{u"alice", u"pw"};
  TreeSerializer logon;
  logon << Logon{u"alice", u"pw"};
  EXPECT_EQ(logon.Tree(), credentials.Tree());
  TreeSerializer s;
  Serialization::WriteFields(s, Account{Logon{u"bob", u"x"}, Held(u"carol", u"y")});
  EXPECT_EQ(s.Tree(),
            "Logon^1<AccessManagement::Logon>{UserName:text=bob Password:text=x} "
            "Spare{optional_type{is_null:bool=0 value^1<AccessManagement::Logon>{UserName:text=carol "
            "Password:text=y}}}");
  EXPECT_EQ(Serialization::GetMetaInfo<Credentials>()->at(0).Value, std::string("Common::Credentials"));
  EXPECT_EQ(Serialization::GetMetaInfo<Logon>()->at(0).Value, std::string("AccessManagement::Logon"));
}

TEST(Credentials, ANullOptionalWritesOnlyItsFlag) {
  TreeSerializer s;
  Serialization::WriteFields(s, Account{});
  EXPECT_EQ(s.Tree(),
            "Logon^1<AccessManagement::Logon>{UserName:text= Password:text=} Spare{optional_type{is_null:bool=1}}");
}

// What a reader leaves, per input tree, starting from a record that holds other values.
TEST(Credentials, ReadersKeepTheOldTextsUnlessBothWereRead) {
  struct Case {
    const char* tree;
    Credentials expected;
  };
  const Case cases[] = {
      {"UserName:text=new Password:text=pw2", {u"new", u"pw2"}},
      // The user name alone is not taken: one account's name never sits beside another's password.
      {"UserName:text=new", {u"old", u"pw1"}},
      {"Password:text=pw2", {u"old", u"pw1"}},
      {"UserName:u32=1 Password:text=pw2", {u"old", u"pw1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    Credentials read{u"old", u"pw1"};
    TreeDeserializer d(c.tree);
    const bool complete = std::string(c.tree).find("UserName:text") != std::string::npos &&
                          std::string(c.tree).find("Password") != std::string::npos;
    if (complete) {
      d >> read;
    } else {
      (void)ExpectThrows<Common::Error>([&] { d >> read; });
    }
    EXPECT_EQ(read, c.expected);
    Logon logon{u"old", u"pw1"};
    TreeDeserializer again(c.tree);
    if (complete) {
      again >> logon;
    } else {
      (void)ExpectThrows<Common::Error>([&] { again >> logon; });
    }
    EXPECT_EQ(logon, (Logon{c.expected.UserName, c.expected.Password}));
  }
}

TEST(Credentials, OptionalReadersResetOnceInsideAndTakeOnlyAWholeValue) {
  struct Case {
    const char* tree;
    bool fails;
    Core::Optional<Credentials> expected;
  };
  const Case cases[] = {
      {"Spare{optional_type{is_null:bool=1}}", false, {}},
      {"Spare{optional_type{is_null:bool=0 value{UserName:text=a Password:text=b}}}", false, Held(u"a", u"b")},
      {"Spare{optional_type{is_null:bool=0 value{UserName:text=a}}}", true, {}},
      {"Spare{optional_type{}}", true, {}},
      // Without "optional_type" the value held is kept.
      {"Spare{}", true, Held(u"old", u"pw1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    Core::Optional<Credentials> read = Held(u"old", u"pw1");
    TreeDeserializer d(c.tree);
    const auto body = [&] {
      Serialization::Codec<Core::Optional<Credentials>>::Read(d, Serialization::Key("Spare", false), read);
    };
    if (c.fails) {
      (void)ExpectThrows<Common::Error>(body);
    } else {
      body();
    }
    EXPECT_EQ(read, c.expected);
  }
}

TEST(Credentials, RecordsRoundTripThroughTheirUnits) {
  const Credentials credentials{u"alice", u"pw"};
  Credentials read;
  Lyx::Serialization::DeserializeFromUnit(*Lyx::Serialization::SerializeToUnit(credentials, Factory()), read, Factory());
  EXPECT_EQ(read, credentials);
  const Account account{Logon{u"bob", u"x"}, Held(u"carol", u"y")};
  Account read_account;
  Lyx::Serialization::DeserializeFromUnit(*Lyx::Serialization::SerializeToUnit(account, Factory()), read_account,
                                          Factory());
  EXPECT_EQ(read_account, account);
}

// Every text an error carries: each record's text and each of its parameters.
std::string EverythingIn(const Common::Error& error) {
  std::string all;
  for (Common::Error record = error; record.GetCode() != 0; record = record.GetReason()) {
    all += ConvertToUtf8(record.GetText()) + "\n";
    std::stringstream names(record.GetParameterNames());
    for (std::string name; std::getline(names, name, ',');) {
      if (const char16_t* wide = record.GetWideParameter(name.c_str())) all += ConvertToUtf8(wide) + "\n";
      if (const char* ascii = record.GetAsciiParameter(name.c_str())) all += std::string(ascii) + "\n";
    }
  }
  return all;
}

TEST(Credentials, APasswordNeverShowsInTheReadersErrorNorInPrintouts) {
  // A logon's unit with "Password" "s3cret" and no "UserName".
  std::unique_ptr<Lyx::Construction::Unit> unit = Lyx::Serialization::SerializeToUnit(Logon{u"bob", u"s3cret"}, Factory());
  Lyx::Util::RemoveProperty(*unit, Lyx::StaticName("UserName"));
  Logon read{u"old", u"pw1"};
  const Common::Error error =
      ExpectThrows<Common::Error>([&] { Lyx::Serialization::DeserializeFromUnit(*unit, read, Factory()); });
  EXPECT_EQ(error.GetCode(), 0xfa001au);
  const std::string all = EverythingIn(error);
  EXPECT_THAT(all, ::testing::HasSubstr("Password (Common::String) = ***"));
  EXPECT_THAT(all, ::testing::Not(::testing::HasSubstr("s3cret")));
  EXPECT_EQ(read, (Logon{u"old", u"pw1"}));
  EXPECT_EQ(::testing::PrintToString(Logon{u"bob", u"s3cret"}),
            " Root (Composite)   [Is (Common::String) = AccessManagement::Logon]   [Version (y) = 1]"
            "   Password (Common::String) = ***   UserName (Common::String) = bob");
  EXPECT_THAT(::testing::PrintToString(Credentials{u"bob", u"s3cret"}), ::testing::Not(::testing::HasSubstr("s3cret")));
}

}  // namespace
