// Tests of item keys as fields of records.
#include "enterprise/generated/qeb_common.h"

#include <gtest/gtest.h>

#include <tuple>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/serialize/tree_recorder.h"

namespace QebCommonTest {

struct Holder {
  Vesk::Qeb::ItemKey Item;
  uint32_t After = 0;
};

// The same field name holding an item.
struct ItemHolder {
  std::shared_ptr<Vesk::Qeb::Item> Item;
  uint32_t After = 0;
};

const Serialization::MetaInfo kHolderRecord = Serialization::MakeTypeRecord("Test::Holder");

}  // namespace QebCommonTest

using QebCommonTest::Holder;
using QebCommonTest::ItemHolder;

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ItemHolder>() {
  return QebCommonTest::kHolderRecord;
}
template <>
struct Serialization::Table<ItemHolder> {
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields = std::make_tuple(Field("Item", &ItemHolder::Item), Field("After", &ItemHolder::After));
};

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Holder>() {
  return QebCommonTest::kHolderRecord;
}
template <>
struct Serialization::Table<Holder> {
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields = std::make_tuple(Field("Item", &Holder::Item), Field("After", &Holder::After));
};

namespace {

TEST(ItemKeyField, IsTheKeysUnitUnderTheFieldAndReadsBack) {
  const Holder holder{Vesk::Qeb::ItemKey(u"C:", "disk"), 5};
  const std::unique_ptr<Lyx::Construction::Unit> unit =
      Lyx::Serialization::SerializeToUnit(holder, Lyx::GetDefaultUnitFactory());
  EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(*unit)),
            " Root (Composite)\n"
            "   [Is (Common::String) = Test::Holder]\n"
            "   [Version (y) = 1]\n"
            "   After (j) = 5\n"
            "   Item (Composite)\n"
            "     [Is (Common::String) = Vesk::Qeb::ItemKey]\n"
            "     [PrimaryKey (NIL)]\n"
            "     [Version (y) = 1]\n"
            "     ItemType (Common::String) = disk\n"
            "     LocalID (Common::String) = C:\n");
  Holder read;
  Lyx::Serialization::DeserializeFromUnit(*unit, read, Lyx::GetDefaultUnitFactory());
  EXPECT_EQ(read.Item, holder.Item);
  EXPECT_EQ(read.After, 5u);
}

// An empty unit from outside fails that field only: the key stays and the next field reads.
TEST(ItemKeyField, AnEmptyUnitKeepsTheKey) {
  Holder read{Vesk::Qeb::ItemKey(u"old", "disk"), 0};
  SerializeTest::TreeDeserializer d("Item{is_empty:bool=1} After:u32=6");
  Serialization::ReadFields(d, read);
  EXPECT_EQ(read.Item, Vesk::Qeb::ItemKey(u"old", "disk"));
  EXPECT_EQ(read.After, 6u);
  EXPECT_EQ(d.Depth(), 0u);
}

// A null item is written as the empty unit; read as an item key it fails that field only.
TEST(ItemField, NullItemIsTheEmptyUnitAndAKeyReadFromItKeepsItsValue) {
  const std::unique_ptr<Lyx::Construction::Unit> unit =
      Lyx::Serialization::SerializeToUnit(ItemHolder{nullptr, 7}, Lyx::GetDefaultUnitFactory());
  Holder as_key{Vesk::Qeb::ItemKey(u"old", "disk"), 0};
  Lyx::Serialization::DeserializeFromUnit(*unit, as_key, Lyx::GetDefaultUnitFactory());
  EXPECT_EQ(as_key.Item, Vesk::Qeb::ItemKey(u"old", "disk"));
  EXPECT_EQ(as_key.After, 7u);
  ItemHolder as_item{std::make_shared<Vesk::Qeb::ReadOnlyItem>(Vesk::Qeb::ItemKey(u"x", "disk"), u"x",
                                                               std::vector<Vesk::Qeb::ItemKey>{}, u"x", nullptr),
                     0};
  Lyx::Serialization::DeserializeFromUnit(*unit, as_item, Lyx::GetDefaultUnitFactory());
  EXPECT_EQ(as_item.Item, nullptr);
}

TEST(ItemField, AnItemComesBackWithItsKeyParentsAndTexts) {
  const std::vector<Vesk::Qeb::ItemKey> parents{Vesk::Qeb::ItemKey(u"disk0", "disk")};
  const ItemHolder holder{std::make_shared<Vesk::Qeb::ReadOnlyItem>(Vesk::Qeb::ItemKey(u"C:", "volume"), u"C:", parents,
                                                                    u"System", nullptr),
                          1};
  const std::unique_ptr<Lyx::Construction::Unit> unit =
      Lyx::Serialization::SerializeToUnit(holder, Lyx::GetDefaultUnitFactory());
  ItemHolder read;
  Lyx::Serialization::DeserializeFromUnit(*unit, read, Lyx::GetDefaultUnitFactory());
  ASSERT_NE(read.Item, nullptr);
  EXPECT_EQ(read.Item->GetKey(), Vesk::Qeb::ItemKey(u"C:", "volume"));
  EXPECT_EQ(read.Item->GetParents(), parents);
  EXPECT_EQ(read.Item->GetPathElement(), u"C:");
  EXPECT_EQ(read.Item->GetDisplayedName(), u"System");
  EXPECT_EQ(read.Item->GetAttributes(), nullptr);
}

}  // namespace
