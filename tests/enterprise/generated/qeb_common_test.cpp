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

const Serialization::MetaInfo kHolderRecord = Serialization::MakeTypeRecord("Test::Holder");

}  // namespace QebCommonTest

using QebCommonTest::Holder;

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

}  // namespace
