// Tests of the location kind's writer.
#include "enterprise/generated/location_common.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/error_record.h"
#include "enterprise/serialize/field_table.h"
#include "enterprise/serialize/key.h"
#include "tests/enterprise/serialize/tree_recorder.h"
#include "tests/support/error_matchers.h"
#include "tests/support/trace_recorder.h"

namespace {

using LocationManagement::LocationKind;

// Streams location kinds into a text tree while a trace recorder collects reported errors. Known
// values must come out as names with no error, unknown ones as numbers with one error record whose
// level, code, text and origin are checked. A second test writes a kind through its codec, where
// it becomes an object.
TEST(LocationKind, WritesTheNameOfEachKindAndNumbersOfUnknownOnes) {
  // A null name marks a value that has no known kind.
  struct Case {
    uint32_t value;
    const char* name;
  };
  const Case cases[] = {
      {0, "UNKNOWN_LOCATION"},
      {1, "LOCAL_FOLDER_LOCATION"},
      {2, "NETWORK_SHARE_LOCATION"},
      {3, "FTP_LOCATION"},
      {4, "SFTP_LOCATION"},
      {5, "CD_LOCATION"},
      {6, "TAPE_LOCATION"},
      {7, "STORAGE_SERVER_LOCATION"},
      {8, "QPV_LOCATION"},
      {9, "REMOVABLE_DRIVE_LOCATION"},
      {10, "ONLINE_LOCATION"},
      {11, "NFS_SHARE_LOCATION"},
      {12, "ESX_LOCATION"},
      {13, nullptr},
      {0xffffffff, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Made before the write, so that an error reported by it is collected.
    TestSupport::TraceRecorder traces;
    SerializeTest::TreeSerializer s;
    s << static_cast<LocationKind>(c.value);
    // The field after the kind is still written.
    s.Write(Serialization::Key("Next", false), uint32_t{1});
    // An unknown value is printed as a signed number: 13 gives 13, but 0xffffffff gives -1.
    const std::string name = c.name != nullptr ? c.name : std::to_string(static_cast<int32_t>(c.value));
    EXPECT_EQ(s.Tree(), "LocationKind:narrow=" + name + " Next:u32=1");
    const std::vector<TestSupport::TracedError> errors = traces.Errors();
    if (c.name != nullptr) {
      EXPECT_TRUE(errors.empty());
      continue;
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].level, 3u);
    EXPECT_THAT(errors[0].error, TestSupport::HasCode(0x9c0008u));
    EXPECT_THAT(errors[0].error, TestSupport::TextIs("Invalid enum value: " + name));
    const Common::ErrorRecord* head = errors[0].error.GetHead();
    ASSERT_NE(head, nullptr);
    EXPECT_STREQ(head->file, "location_common");
    EXPECT_STREQ(head->function, "operator<<");
    EXPECT_EQ(head->line, 230u);
  }
}

TEST(LocationKind, AsAFieldItIsAnObjectHoldingTheName) {
  SerializeTest::TreeSerializer s;
  // Both levels carry the same word: the outer one is the key passed here, the inner one the key
  // that the kind's own writer uses.
  Serialization::Codec<LocationKind>::Write(s, Serialization::Key("LocationKind", false), LocationKind::QPV_LOCATION);
  EXPECT_EQ(s.Tree(), "LocationKind{LocationKind:narrow=QPV_LOCATION}");
}

}  // namespace
