// Tests of the view unit factory stand-in.
#include "platform/lyx_view.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "platform/lyx_view_control.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

// Fetches the view unit factory through its out-parameter function and checks its identity, the
// units it makes and the counts it keeps. There is one factory for the whole process, with one
// backing behind it, so the tests share both, and the counts are compared as differences. The last
// test repeats the fetch from several threads at once.
const Lyx::Construction::UnitFactory* ViewFactory() {
  const Lyx::Construction::UnitFactory* factory = nullptr;
  GetLyxViewUnitFactory(&factory);
  return factory;
}

TEST(ViewUnitFactoryStandin, IsOneObjectApartFromTheDefaultFactory) {
  const Lyx::Construction::UnitFactory* factory = ViewFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(ViewFactory(), factory);
  EXPECT_NE(factory, &Lyx::GetDefaultUnitFactory());
  // A null out-pointer is accepted; the check is simply that the call returns.
  GetLyxViewUnitFactory(nullptr);
}

TEST(ViewUnitFactoryStandin, MakesUnitsOfEveryKindAndCountsThem) {
  const Lyx::Construction::UnitFactory& factory = *ViewFactory();
  const PlatformStandin::ViewUnitCounts before = PlatformStandin::ViewUnitFactoryCounts();
  std::vector<std::unique_ptr<Lyx::Construction::Unit>> units;
  units.push_back(factory.CreateNil());
  units.push_back(factory.CreateBoolean(true));
  units.push_back(factory.CreateByte(1));
  units.push_back(factory.CreateSByte(-1));
  units.push_back(factory.CreateWord(2));
  units.push_back(factory.CreateSWord(-2));
  units.push_back(factory.CreateDWord(3));
  units.push_back(factory.CreateSDWord(-3));
  units.push_back(factory.CreateQWord(4));
  units.push_back(factory.CreateSQWord(-4));
  units.push_back(factory.CreateDouble(0.5));
  units.push_back(factory.CreateBlob({1, 2}));
  units.push_back(factory.CreateGuid(Common::Guid()));
  units.push_back(factory.CreateString(u"s"));
  units.push_back(factory.CreateError(Common::Error()));
  units.push_back(factory.CreateArray());
  units.push_back(factory.CreateComposite());
  // A unit's place in the vector is its expected type index, from 0 for nil to 16 for composite,
  // so the creation calls above must stay in that order.
  for (uint32_t kind = 0; kind < units.size(); ++kind) {
    SCOPED_TRACE(kind);
    ASSERT_NE(units[kind], nullptr);
    EXPECT_EQ(Lyx::Util::GetValueTypeIndex(*units[kind]), kind);
  }
  const auto trait = factory.CreateTrait("t", factory.CreateNil());
  const auto property = factory.CreateProperty("p", factory.CreateNil());
  EXPECT_EQ(trait->GetName().GetView(), "t");
  EXPECT_EQ(property->GetName().GetView(), "p");
  const PlatformStandin::ViewUnitCounts after = PlatformStandin::ViewUnitFactoryCounts();
  // The 17 units above and the two nils made as values for the trait and the property give 19. The
  // trait and the property themselves are counted apart.
  EXPECT_EQ(after.units - before.units, 19u);
  EXPECT_EQ(after.traits - before.traits, 1u);
  EXPECT_EQ(after.properties - before.properties, 1u);
}

TEST(ViewUnitFactoryStandin, KeepsTheFirstBacking) {
  // The test program installed its backing before the tests ran.
  const Lyx::Construction::InMemoryUnitFactory other;
  // A later backing is refused with false, and the factory goes on making working units.
  EXPECT_FALSE(PlatformStandin::InstallViewUnitBacking(other));
  const auto unit = ViewFactory()->CreateDWord(7);
  EXPECT_EQ(LyxTest::DWordOf(*unit), 7);
}

TEST(ViewUnitFactoryStandinConcurrency, EveryThreadGetsTheSameFactory) {
  const Lyx::Construction::UnitFactory* expected = ViewFactory();
  std::vector<std::thread> threads;
  // The vector gets its full size before any thread starts, and each thread writes only its own
  // slot, so no lock is needed. Growing it while they run would move the slots under them.
  std::vector<const Lyx::Construction::UnitFactory*> seen(8, nullptr);
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] {
      seen[i] = ViewFactory();
      // The units are dropped at once; the loop is there to have 8 threads use the one factory at
      // the same time.
      for (int j = 0; j < 100; ++j) seen[i]->CreateNil();
    });
  }
  // The slots may be read only after every thread has been joined.
  for (std::thread& thread : threads) thread.join();
  for (const auto* factory : seen) EXPECT_EQ(factory, expected);
}

}  // namespace
