// Checks a source file's data classes against hand-written printouts of their declared units:
// the registry and the plain-types addon hand out each class's builder under its name, and the
// builder, a new object, its Copy and the class default all print the expected unit.
//
//   const DeclaredUnit kUnits[] = {Declared<VM::Subnet>("VM::Subnet", " Root (Composite)\n...")};
//   ExpectDeclaredUnits(kUnits);
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/type_declaration_addon.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_builder_ref.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/plain_types_addon.h"

namespace TestSupport {

struct DeclaredUnit {
  const char* name;
  Lyx::DeclarationBuilder builder;
  // The unit of a new object of the class, and its Copy.
  std::unique_ptr<Lyx::Construction::Unit> (*fresh)();
  std::unique_ptr<Lyx::Construction::Unit> (*fresh_copy)();
  const Lyx::Construction::Unit* (*default_unit)();
  std::string expected;
};

template <typename T>
DeclaredUnit Declared(const char* name, std::string expected) {
  return {name,
          &T::BuildSchema,
          +[] { return Lyx::Util::Copy(T(Lyx::GetDefaultUnitFactory()).Branch(), Lyx::GetDefaultUnitFactory()); },
          +[] { return T(Lyx::GetDefaultUnitFactory()).Copy(); },
          &T::DefaultUnit,
          std::move(expected)};
}

inline std::string PrintedUnit(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

inline void ExpectDeclaredUnits(std::span<const DeclaredUnit> units) {
  const Lyx::RegisteredTypes types = Lyx::GetRegisteredTypes();
  struct Receiver final : Lyx::TypeDeclarationReceiver {
    void DeclareType(const std::string& name, Lyx::DeclarationBuilder builder) override { declared[name] = builder; }
    std::map<std::string, Lyx::DeclarationBuilder> declared;
  } receiver;
  Vum::PlainTypesAddon addon;
  ASSERT_TRUE(addon.DeclareTypes(receiver).IsSuccess());
  for (const DeclaredUnit& unit : units) {
    SCOPED_TRACE(unit.name);
    const auto found = types.find(Lyx::MakeTypeName(unit.name));
    ASSERT_NE(found, types.end());
    EXPECT_EQ(found->second, unit.builder);
    EXPECT_EQ(receiver.declared[unit.name], unit.builder);
    const std::unique_ptr<Lyx::Construction::Unit> built =
        unit.builder(Lyx::Util::MakeUnitBuilder(Lyx::GetDefaultUnitFactory()).BeginComposite()).End().Result();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(PrintedUnit(*built), unit.expected);
    EXPECT_EQ(PrintedUnit(*unit.fresh()), unit.expected);
    EXPECT_EQ(PrintedUnit(*unit.fresh_copy()), unit.expected);
    EXPECT_EQ(PrintedUnit(*unit.default_unit()), unit.expected);
  }
}

// Sixteen threads ask for the class default at once, half of them going through the classes
// backwards; every class must give all of them one unit.
inline void ExpectOneDefaultUnderFirstUse(std::span<const DeclaredUnit> units) {
  constexpr int kThreads = 16;
  const size_t count = units.size();
  std::atomic<int> waiting{kThreads};
  std::vector<std::vector<const Lyx::Construction::Unit*>> seen(kThreads,
                                                                std::vector<const Lyx::Construction::Unit*>(count));
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      for (size_t k = 0; k < count; ++k) {
        const size_t index = i % 2 == 0 ? k : count - 1 - k;
        seen[i][index] = units[index].default_unit();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t k = 0; k < count; ++k) {
    SCOPED_TRACE(units[k].name);
    ASSERT_NE(seen[0][k], nullptr);
    for (int i = 1; i < kThreads; ++i) EXPECT_EQ(seen[i][k], seen[0][k]);
    EXPECT_EQ(PrintedUnit(*seen[0][k]), units[k].expected);
  }
}

}  // namespace TestSupport
