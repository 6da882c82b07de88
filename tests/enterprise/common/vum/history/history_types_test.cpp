// The eighteen activity history types as the type registry and the plain-types addon hand them
// out, and their class defaults under concurrent first use.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/lyx/type_declaration_addon.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/vum/history/activity.h"
#include "enterprise/common/vum/history/activity_details.h"
#include "enterprise/common/vum/history/activity_environment.h"
#include "enterprise/common/vum/history/activity_progress.h"
#include "enterprise/common/vum/plain_types_addon.h"
#include "tests/enterprise/common/lyx/serialize/serialize_checks.h"

namespace {

namespace P = Vum::History::Plain;
using SerializeTest::Factory;
using SerializeTest::UnitPtr;

struct HistoryType {
  const char* name;
  UnitPtr (*fresh)();
  const Lyx::Construction::Unit* (*default_unit)();
};

template <typename Record>
UnitPtr Fresh() {
  return Record(Factory()).Copy();
}

#define HISTORY_TYPE(Class) {"Vum::History::Plain::" #Class, &Fresh<P::Class>, &P::Class::DefaultUnit}
const HistoryType kTypes[] = {
    HISTORY_TYPE(Issue),
    HISTORY_TYPE(ActivityBottleneck),
    HISTORY_TYPE(Activity),
    HISTORY_TYPE(CumulativeActivity),
    HISTORY_TYPE(ActivityDetails),
    HISTORY_TYPE(TaskDetails),
    HISTORY_TYPE(BackupPlanDetails),
    HISTORY_TYPE(BackupTaskDetails),
    HISTORY_TYPE(CumulativeActivityDetails),
    HISTORY_TYPE(ActivityEnvironment),
    HISTORY_TYPE(TaskExecutionEnvironment),
    HISTORY_TYPE(InstanceEnvironment),
    HISTORY_TYPE(MachineDetails),
    HISTORY_TYPE(EntityDetails),
    HISTORY_TYPE(ActivityProgress),
    HISTORY_TYPE(CoreProgress),
    HISTORY_TYPE(InfiniteProgress),
    HISTORY_TYPE(ExtendedActivityProgress),
};
#undef HISTORY_TYPE

TEST(HistoryTypes, EachIsRegisteredAndDeclaredWithItsRecordsDeclaration) {
  const Lyx::RegisteredTypes types = Lyx::GetRegisteredTypes();
  struct Receiver final : Lyx::TypeDeclarationReceiver {
    void DeclareType(const std::string& name, Lyx::DeclarationBuilder builder) override { declared[name] = builder; }
    std::map<std::string, Lyx::DeclarationBuilder> declared;
  } receiver;
  Vum::PlainTypesAddon addon;
  ASSERT_TRUE(addon.DeclareTypes(receiver).IsSuccess());
  size_t history_types = 0;
  for (const auto& entry : types) history_types += entry.first.starts_with(u"Vum::History::Plain::") ? 1 : 0;
  EXPECT_EQ(history_types, std::size(kTypes));
  for (const HistoryType& type : kTypes) {
    SCOPED_TRACE(type.name);
    const std::string name = type.name;
    const auto found = types.find(Common::String(name.begin(), name.end()));
    ASSERT_NE(found, types.end());
    EXPECT_EQ(receiver.declared[name], found->second);
    const UnitPtr declared = found->second(Lyx::Util::MakeUnitBuilder(Factory()).BeginComposite()).End().Result();
    SerializeTest::ExpectUnit(declared.get(), type.fresh());
  }
}

TEST(RecordDefaultsConcurrency, FirstUsersOnSixteenThreadsShareOneUnitPerClass) {
  constexpr int kThreads = 16;
  constexpr size_t kCount = std::size(kTypes);
  std::atomic<int> waiting{kThreads};
  std::vector<std::vector<const Lyx::Construction::Unit*>> seen(kThreads, std::vector<const Lyx::Construction::Unit*>(kCount));
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      // Half the threads go through the classes backwards, so first uses collide everywhere.
      for (size_t k = 0; k < kCount; ++k) {
        const size_t index = i % 2 == 0 ? k : kCount - 1 - k;
        seen[i][index] = kTypes[index].default_unit();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t k = 0; k < kCount; ++k) {
    SCOPED_TRACE(kTypes[k].name);
    ASSERT_NE(seen[0][k], nullptr);
    for (int i = 1; i < kThreads; ++i) EXPECT_EQ(seen[i][k], seen[0][k]);
    EXPECT_EQ(kTypes[k].default_unit(), seen[0][k]);
    SerializeTest::ExpectUnit(seen[0][k], kTypes[k].fresh());
  }
}

}  // namespace
