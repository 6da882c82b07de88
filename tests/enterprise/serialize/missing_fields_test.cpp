// Tests of how the field-table readers pass over missing fields: without a failure made for each,
// while a field that is there but cannot be read still follows its rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "enterprise/serialize/field_table.h"
#include "tests/enterprise/serialize/tree_recorder.h"

namespace MissingFieldsTest {

struct Entry {
  uint32_t Count = 7;
  Common::String Name = u"none";
  Core::Optional<uint32_t> Limit;
};

struct Entries {
  std::vector<Entry> Items;
};

// A record whose first field must be read.
struct Required {
  uint32_t Must = 1;
  uint32_t May = 2;
};

}  // namespace MissingFieldsTest

using MissingFieldsTest::Entries;
using MissingFieldsTest::Entry;
using MissingFieldsTest::Required;

template <>
struct Serialization::Table<Entry> {
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields =
      std::make_tuple(Field("Count", &Entry::Count), Field("Name", &Entry::Name), Field("Limit", &Entry::Limit));
};
template <>
struct Serialization::Table<Entries> {
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields = std::make_tuple(Field("Items", &Entries::Items));
};
template <>
struct Serialization::Table<Required> {
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields = std::make_tuple(Field<FieldForm::kPlain, ReadRule::kNoCatch>("Must", &Required::Must),
                                                  Field("May", &Required::May));
};

namespace {

using SerializeTest::TreeDeserializer;

std::string EmptyItems(int count) {
  std::string tree = "Items{vector{";
  for (int i = 0; i < count; ++i) tree += i == 0 ? "item{}" : " item{}";
  return tree + "}}";
}

// Each empty item costs its three questions and no failure, so ten times the items ask ten
// times the questions.
TEST(MissingFields, EmptyItemsAreReadWithoutAFailurePerField) {
  const struct {
    int items;
    int questions;
  } cases[] = {{1000, 3001}, {10000, 30001}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    TreeDeserializer d(EmptyItems(c.items));
    Entries read;
    read.Items.resize(3);
    Serialization::ReadFields(d, read);
    ASSERT_EQ(read.Items.size(), static_cast<size_t>(c.items));
    EXPECT_EQ(read.Items.back().Count, 7u);
    EXPECT_EQ(read.Items.back().Name, u"none");
    EXPECT_TRUE(read.Items.back().Limit.IsNull);
    EXPECT_EQ(d.Failures(), 0);
    EXPECT_EQ(d.HasKeyCalls(), c.questions);
  }
}

TEST(MissingFields, AMissingFieldKeepsItsValueAndABrokenOneFollowsItsRule) {
  const struct {
    const char* tree;
    uint32_t count;
    const char16_t* name;
    bool limit_null;
    uint32_t limit;
    int failures;
  } cases[] = {
      {"Count:u32=3", 3, u"held", false, 9, 0},
      {"Name:text=n", 8, u"n", false, 9, 0},
      // There but of another kind: the field keeps what it held, the next one is read.
      {"Count:text=x Name:text=n", 8, u"n", false, 9, 1},
      {"Count{} Name:u32=1 Limit:u32=1", 8, u"held", false, 9, 3},
      // An optional entered is empty until its value was read whole.
      {"Limit{optional_type{is_null:bool=0 value:text=x}}", 8, u"held", true, 9, 1},
      {"Limit{optional_type{is_null:bool=0 value:u32=4}}", 8, u"held", false, 4, 0},
      {"", 8, u"held", false, 9, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tree);
    Entry read;
    read.Count = 8;
    read.Name = u"held";
    read.Limit.Set(9);
    TreeDeserializer d(c.tree);
    Serialization::ReadFields(d, read);
    EXPECT_EQ(read.Count, c.count);
    EXPECT_EQ(read.Name, c.name);
    EXPECT_EQ(read.Limit.IsNull, c.limit_null);
    if (!c.limit_null) {
      EXPECT_EQ(read.Limit.Get(), c.limit);
    }
    EXPECT_EQ(d.Failures(), c.failures);
  }
}

// A field read without catch fails its record when it is missing, as when it is broken.
TEST(MissingFields, AMissingFieldReadWithoutCatchPassesItsFailureOn) {
  const struct {
    const char* tree;
    bool fails;
    uint32_t must;
    uint32_t may;
  } cases[] = {
      {"Must:u32=5", false, 5, 2},
      {"May:u32=3", true, 1, 2},
      {"Must:text=x May:u32=3", true, 1, 2},
      {"Must:u32=5 May:text=x", false, 5, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tree);
    Required read;
    TreeDeserializer d(c.tree);
    if (c.fails) {
      EXPECT_THROW(Serialization::ReadFields(d, read), Common::Error);
    } else {
      Serialization::ReadFields(d, read);
    }
    EXPECT_EQ(read.Must, c.must);
    EXPECT_EQ(read.May, c.may);
  }
}

}  // namespace
