// The test printouts of the credentials records, where only the records' own headers are seen:
// the password never shows, the user name does.
#include "enterprise/backup/archive/credentials.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enterprise/managers/access/logon.h"
#include "enterprise/serialize/optional.h"

namespace {

// Compares the text that PrintToString gives for credentials and logon records with fixed expected
// texts. The same user name and password go into each filled record, so the rows differ only in
// the type named in the header. An optional that holds a record prints exactly like the record
// itself. Since the comparison covers the whole text, a password showing up anywhere in it would
// fail the test.
TEST(CredentialsPrinting, ThePasswordIsMaskedAndTheUserNameShown) {
  struct Case {
    const char* title;
    std::string printed;
    const char* expected;
  };
  // An optional without a value prints as "null", not as a record with empty fields.
  Core::Optional<Common::Credentials> empty;
  const std::vector<Case> cases = {
      {"credentials", ::testing::PrintToString(Common::Credentials{u"alice", u"pw"}),
       " Root (Composite)   [Is (Common::String) = Common::Credentials]   [Version (y) = 1]"
       "   Password (Common::String) = ***   UserName (Common::String) = alice"},
      {"optional credentials",
       ::testing::PrintToString(Core::Optional<Common::Credentials>(Common::Credentials{u"alice", u"pw"})),
       " Root (Composite)   [Is (Common::String) = Common::Credentials]   [Version (y) = 1]"
       "   Password (Common::String) = ***   UserName (Common::String) = alice"},
      {"empty optional credentials", ::testing::PrintToString(empty), "null"},
      {"logon", ::testing::PrintToString(AccessManagement::Logon{u"alice", u"pw"}),
       " Root (Composite)   [Is (Common::String) = AccessManagement::Logon]   [Version (y) = 1]"
       "   Password (Common::String) = ***   UserName (Common::String) = alice"},
  };
  // The printouts were made while the table was built, so this loop only compares them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(c.printed, c.expected);
  }
}

}  // namespace
