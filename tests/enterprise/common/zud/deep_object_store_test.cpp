// A blocking store of an object far deeper than a small stack holds frames for.
#include <gtest/gtest.h>

#include <memory>

#include "core/common/error.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/zud/synchronous_data_store.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/lyx/deep_chain.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;

constexpr size_t kLevels = 5000;

// A chain of kLevels composites down to {"ID": id marked "PrimaryKey", "N": number}.
UnitPtr DeepKeyed(unsigned int id, unsigned int number) {
  return NestedChain(kLevels, Composite(Prop("ID", WithTrait(DWord(id), "PrimaryKey", Nil())), Prop("N", DWord(number))));
}

class DeepObjectStoreTest : public ::testing::TestWithParam<bool> {
 protected:
  DeepObjectStoreTest() { post_office_.SetInline(GetParam()); }
  PlatformStandin::PostOfficeStandin post_office_;
  Zud::ServiceHolder writer_{&post_office_, &post_office_, &Factory()};
};

INSTANTIATE_TEST_SUITE_P(Store, DeepObjectStoreTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Inline" : "Threaded"; });

// The key lies at the bottom; no object of that key is stored, so the object is registered.
TEST_P(DeepObjectStoreTest, StoreOrUpdateOfANewDeepObjectOnASmallStackRegistersIt) {
  const UnitPtr object = DeepKeyed(1, 2);
  OnSmallStack([&] {
    try {
      Zud::StoreOrUpdate(writer_, CORE_ENTRY_POINT(), *object);
    } catch (const Common::Error& e) {
      ADD_FAILURE() << ::testing::PrintToString(e);
    }
  });
  post_office_.WaitIdle();
  EXPECT_EQ(post_office_.ReportCount(), 1u);
  EXPECT_EQ(post_office_.RegisterCount(), 1u);
  EXPECT_EQ(post_office_.UpdateCount(), 0u);
  ASSERT_EQ(post_office_.Objects().size(), 1u);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*post_office_.Objects()[0], *object));
}

}  // namespace
