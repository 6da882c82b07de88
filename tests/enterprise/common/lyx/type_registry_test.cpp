// The registry of declarable data types.
#include "enterprise/common/lyx/type_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_builder_ref.h"

namespace Lyx {
namespace {

// The registry stores plain function pointers, so the tests tell registrations apart by comparing
// addresses; these two builders only need to be different functions.
Util::UnitBuilderRef FirstBuilder(Util::UnitBuilderRef handle) { return handle.DWord(1); }
Util::UnitBuilderRef SecondBuilder(Util::UnitBuilderRef handle) { return handle.DWord(2); }
Util::UnitBuilderRef StaticBuilder(Util::UnitBuilderRef handle) {
  // Writes the trait "Is" with the type's own name and closes that trait, but leaves the
  // surrounding composite open for the caller to end.
  return handle.Trait("Is").String(u"TypeRegistryTest::Static").End();
}

// Runs before main, like the registrations of the files that declare data classes.
const bool kStaticRegistration = (RegisterType(MakeTypeName("TypeRegistryTest::Static"), &StaticBuilder), true);

TEST(TypeRegistry, LaterRegistrationOfANameWins) {
  const Common::String name = u"TypeRegistryTest::Twice";
  RegisterType(name, &FirstBuilder);
  RegisterType(name, &SecondBuilder);
  const RegisteredTypes types = GetRegisteredTypes();
  // The map has one entry per name, so the second registration has to replace the builder and not
  // merely be ignored.
  ASSERT_EQ(types.count(name), 1u);
  EXPECT_EQ(types.at(name), &SecondBuilder);
}

TEST(TypeRegistry, NamesInOrderOfCodeUnitsPrefixFirst) {
  // Registered out of order on purpose, with "A::BC" before its prefix "A::B", so the expected
  // list cannot come from the order of registration.
  RegisterType(u"TypeRegistryTest::B", &FirstBuilder);
  RegisterType(u"TypeRegistryTest::A::BC", &FirstBuilder);
  RegisterType(u"TypeRegistryTest::A::B", &FirstBuilder);
  // U+E000 sorts after U+00E9 by code units (a signed comparison would put it first).
  RegisterType(u"TypeRegistryTest::\uE000", &FirstBuilder);
  RegisterType(u"TypeRegistryTest::\u00E9", &FirstBuilder);
  std::vector<Common::String> ours;
  for (const auto& [name, builder] : GetRegisteredTypes()) {
    // The registry is shared by the whole process, so names from other tests and other code are
    // left out. Otherwise the result would depend on which tests ran before.
    if (name.starts_with(u"TypeRegistryTest::") && name != u"TypeRegistryTest::Static" &&
        name != u"TypeRegistryTest::Twice")
      ours.push_back(name);
  }
  const std::vector<Common::String> expected = {u"TypeRegistryTest::A::B", u"TypeRegistryTest::A::BC",
                                                u"TypeRegistryTest::B", u"TypeRegistryTest::\u00E9",
                                                u"TypeRegistryTest::\uE000"};
  EXPECT_EQ(ours, expected);
}

TEST(TypeRegistry, TypeNamesWidenEachByte) {
  EXPECT_EQ(MakeTypeName("Vesk::Dto::Action"), u"Vesk::Dto::Action");
  // The UTF-8 form of U+00E9 stays two units; the single byte 0xE9 becomes U+00E9.
  EXPECT_EQ(MakeTypeName("Caf\xC3\xA9"), Common::String(u"Caf\u00C3\u00A9"));
  // Plain char may be signed; widened directly, the byte 0xE9 would then become 0xFFE9 and not
  // 0x00E9.
  EXPECT_EQ(MakeTypeName("Caf\xE9"), Common::String(u"Caf\u00E9"));
  EXPECT_EQ(MakeTypeName(""), u"");
  // A null pointer is accepted and gives an empty name, just like "".
  EXPECT_EQ(MakeTypeName(nullptr), u"");
}

TEST(TypeRegistry, ListsARegistrationOfAStaticInitialiser) {
  ASSERT_TRUE(kStaticRegistration);
  const RegisteredTypes types = GetRegisteredTypes();
  const auto found = types.find(u"TypeRegistryTest::Static");
  ASSERT_NE(found, types.end());
  EXPECT_EQ(found->second, &StaticBuilder);
}

TEST(TypeRegistry, HandsOutACopy) {
  RegisteredTypes types = GetRegisteredTypes();
  // One entry is added to the copy and one is taken out, so sharing with the registry would show
  // in either direction.
  types[u"TypeRegistryTest::OnlyInTheCopy"] = &FirstBuilder;
  types.erase(u"TypeRegistryTest::Static");
  const RegisteredTypes again = GetRegisteredTypes();
  EXPECT_EQ(again.count(u"TypeRegistryTest::OnlyInTheCopy"), 0u);
  EXPECT_EQ(again.count(u"TypeRegistryTest::Static"), 1u);
}

TEST(TypeRegistry, RegisteredBuilderWritesTheDeclaration) {
  const Util::UnitBuilderRef handle = Util::MakeUnitBuilder(GetDefaultUnitFactory());
  // The map returned is a temporary that ends with this statement, so the function pointer is
  // copied out; a reference to the entry would dangle.
  const DeclarationBuilder builder = GetRegisteredTypes().at(u"TypeRegistryTest::Static");
  // The builder closes only its own trait, so End here closes the composite before Result hands
  // over the finished unit.
  const std::unique_ptr<Construction::Unit> unit = builder(handle.BeginComposite()).End().Result();
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(Util::HasTraitWithValue(*unit, "Is", u"TypeRegistryTest::Static"));
}

TEST(TypeRegistryConcurrency, SixteenThreadsReadTheSameRegistry) {
  constexpr int kThreads = 16;
  std::atomic<int> waiting{kThreads};
  std::vector<size_t> sizes(kThreads);
  std::vector<char> found(kThreads);  // not vector<bool>: its bits share words
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // A starting gate: each thread counts itself down and then waits for zero, so the reads
      // begin close together and are more likely to overlap.
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      const RegisteredTypes types = GetRegisteredTypes();
      // Each thread writes only the elements at its own index, and both vectors already have their
      // full size, so no lock is needed. The index is captured by value because the loop variable
      // changes.
      sizes[i] = types.size();
      found[i] = types.count(u"TypeRegistryTest::Static") == 1;
    });
  }
  // All threads must have ended before their results are read and before the captured locals go
  // out of scope.
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    // Compared with the first thread's count and not with a fixed number, since other
    // registrations in the program affect the total.
    EXPECT_EQ(sizes[i], sizes[0]);
    EXPECT_TRUE(found[i] != 0);
  }
}

}  // namespace
}  // namespace Lyx
