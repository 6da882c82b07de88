// Tests of reading a data route whose stages carry few or no fields over the object model: a
// missing field costs no error, a broken one keeps the stage's default.
#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

#include "core/common/error_record.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/generated/backup_plan_common.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"

namespace {

using namespace SerializeTest;
using Vesk::Dto::DataRoute;
using Vesk::Dto::Stage;

// Counts the error records made while it lives.
class ErrorRecordCount {
 public:
  ErrorRecordCount() {
    made_ = 0;
    Common::Detail::SetRecordAllocationFailureHook(&Count);
  }
  ~ErrorRecordCount() { Common::Detail::SetRecordAllocationFailureHook(nullptr); }
  ErrorRecordCount(const ErrorRecordCount&) = delete;
  ErrorRecordCount& operator=(const ErrorRecordCount&) = delete;

  int Made() const { return made_; }

 private:
  static bool Count(size_t) {
    ++made_;
    return false;
  }
  static inline int made_ = 0;
};

// A route unit whose stage list holds `count` copies of `stage`.
UnitPtr RouteOf(int count, const Member& stage = {"", nullptr}) {
  UnitPtr stages = Factory().CreateArray();
  ArrayFinder finder;
  stages->Accept(finder);
  for (int i = 0; i < count; ++i) {
    finder.found->PushBack(stage.unit == nullptr ? Composite({})
                                                 : Composite({{stage.name, Lyx::Util::Copy(*stage.unit, Factory())}}));
  }
  return Composite({{"Stages", std::move(stages)}});
}

TEST(EmptyStages, AreReadWithoutAnErrorPerMissingField) {
  for (const int count : {1000, 10000}) {
    SCOPED_TRACE(count);
    const UnitPtr unit = RouteOf(count);
    DataRoute read;
    ErrorRecordCount errors;
    Lyx::Serialization::DeserializeFromUnit(*unit, read, Factory());
    EXPECT_EQ(errors.Made(), 0);
    ASSERT_EQ(read.Stages.size(), static_cast<size_t>(count));
    EXPECT_EQ(read.Stages.front(), Stage{});
    EXPECT_EQ(read.Stages.back(), Stage{});
  }
}

TEST(EmptyStages, APresentFieldIsReadAndABrokenOneKeepsTheDefault) {
  const UnitPtr vault = RouteOf(2, {"VaultID", Str(u"vault-7")});
  const UnitPtr broken = RouteOf(2, {"UseProtectionPlanCredentials", Str(u"no")});
  DataRoute read;
  Lyx::Serialization::DeserializeFromUnit(*vault, read, Factory());
  ASSERT_EQ(read.Stages.size(), 2u);
  EXPECT_EQ(read.Stages.back().VaultID, u"vault-7");
  EXPECT_EQ(read.Stages.back().DestinationKind, 0u);

  ErrorRecordCount errors;
  Lyx::Serialization::DeserializeFromUnit(*broken, read, Factory());
  ASSERT_EQ(read.Stages.size(), 2u);
  EXPECT_TRUE(read.Stages.front().UseProtectionPlanCredentials);
  EXPECT_EQ(read.Stages.front().VaultID, u"");
  EXPECT_GE(errors.Made(), 2);
}

}  // namespace
