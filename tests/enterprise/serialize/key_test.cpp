// Tests of the serialization key and its equality.
#include "enterprise/serialize/key.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "enterprise/serialize/meta_info.h"

namespace {

using Serialization::Key;
using Serialization::MetaInfo;

const MetaInfo kItemKey = Serialization::MakeMetaInfo({{"Is", Serialization::kStringValue, "Vesk::Qeb::ItemKey"}});

TEST(SerializationKey, NameOnlyKeyHasNothingElse) {
  const Key key("ClassID", false);
  EXPECT_EQ(key.Name, "ClassID");
  EXPECT_EQ(key.Flags, 0u);
  EXPECT_EQ(key.TypeInfo, nullptr);
  EXPECT_EQ(key.FieldInfo, nullptr);
  EXPECT_FALSE(key.IsItem);
  EXPECT_EQ(key.Reserved, 0u);
  EXPECT_EQ(key.ReservedWord, 0u);
}

TEST(SerializationKey, NullNameIsALogicError) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    try {
      if (full) {
        Key key(nullptr, 1, kItemKey, nullptr, false);
      } else {
        Key key(nullptr, false);
      }
      ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(), "basic_string: construction from null is not valid");
    }
  }
}

struct EqualityCase {
  const char* name;
  Key left;
  Key right;
  bool equal;
};

TEST(SerializationKey, EqualityComparesNamesAndMetaInformationOnly) {
  const MetaInfo two = Serialization::MakeMetaInfo(
      {{"Is", Serialization::kStringValue, "T"}, {"PrimaryKey", Serialization::kNilValue, ""}});
  const MetaInfo swapped = Serialization::MakeMetaInfo(
      {{"PrimaryKey", Serialization::kNilValue, ""}, {"Is", Serialization::kStringValue, "T"}});
  const MetaInfo two_again = Serialization::MakeMetaInfo(
      {{"Is", Serialization::kStringValue, "T"}, {"PrimaryKey", Serialization::kNilValue, ""}});
  const MetaInfo other_value = Serialization::MakeMetaInfo(
      {{"Is", Serialization::kStringValue, "U"}, {"PrimaryKey", Serialization::kNilValue, ""}});
  const MetaInfo empty_list = Serialization::MakeMetaInfo({});
  const EqualityCase cases[] = {
      {"flags 0 and 1", Key("item", 0, nullptr, nullptr, false), Key("item", 1, nullptr, nullptr, false), true},
      {"IsItem true and false", Key("item", true), Key("item", false), true},
      {"type info on one side only", Key("k", 0, kItemKey, nullptr, false), Key("k", false), false},
      {"field info on one side only", Key("k", 0, nullptr, kItemKey, false), Key("k", false), false},
      {"same traits in another order", Key("k", 0, two, nullptr, false), Key("k", 0, swapped, nullptr, false), false},
      {"equal traits in other lists", Key("k", 0, two, two, false), Key("k", 0, two_again, two_again, false), true},
      {"another value text", Key("k", 0, two, nullptr, false), Key("k", 0, other_value, nullptr, false), false},
      {"an empty list against none", Key("k", 0, empty_list, nullptr, false), Key("k", false), false},
      {"names differing in length", Key("item", false), Key("items", false), false},
      {"names with the same bytes", Key("a\xC3\xA4", false), Key("a\xC3\xA4", false), true},
  };
  for (const EqualityCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.left == c.right, c.equal);
    EXPECT_EQ(c.right == c.left, c.equal);
  }
}

TEST(SerializationKey, CopySharesTheListsAndOutlivesItsSource) {
  std::weak_ptr<const std::vector<Serialization::MetaInfoTrait>> watch;
  std::unique_ptr<Key> copy;
  {
    MetaInfo list = Serialization::MakeMetaInfo({{"Is", Serialization::kStringValue, "T"}});
    watch = list;
    const Key original("k", 57, list, list, true);
    copy = std::make_unique<Key>(original);
    EXPECT_EQ(copy->TypeInfo.get(), original.TypeInfo.get());
  }
  ASSERT_FALSE(watch.expired());
  EXPECT_EQ(copy->Name, "k");
  EXPECT_EQ(copy->Flags, 57u);
  EXPECT_TRUE(copy->IsItem);
  EXPECT_STREQ((*copy->TypeInfo)[0].Value, "T");
  copy.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(SerializationKey, CopyOfStaticMetaInformationLeavesItAlive) {
  { const Key copy("k", 0, kItemKey, nullptr, false); }
  EXPECT_EQ(kItemKey.use_count(), 1);
  EXPECT_STREQ((*kItemKey)[0].Value, "Vesk::Qeb::ItemKey");
}

}  // namespace
