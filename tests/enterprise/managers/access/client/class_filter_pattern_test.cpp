#include "enterprise/managers/access/client/class_filter_pattern.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "enterprise/common/configuration/option_records.h"
#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using namespace LyxTest;

UnitPtr PatternOf(const std::vector<Common::String>& members) {
  UnitPtr array = Array();
  for (const Common::String& member : members) Lyx::AppendArrayElement(*array, Str(member));
  return WithTrait(Composite(), "Is", WithTrait(Str(u""), "ValueIn", std::move(array)));
}

TEST(ClassFilterPattern, IsHoldsTheIncludedClassesOnceInOrder) {
  struct Case {
    const char* name;
    std::vector<Common::String> classes;
    std::vector<Common::String> members;
  };
  const Case cases[] = {
      {"two classes and a repeat",
       {u"Msp::Agent::Dto::Configuration", u"Configuration::OptionSet", u"Msp::Agent::Dto::Configuration"},
       {u"Configuration::OptionSet", u"Msp::Agent::Dto::Configuration"}},
      {"empty list", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Configuration::Filter filter(Lyx::GetDefaultUnitFactory());
    filter.WriteIncludeClasses(c.classes);
    const std::shared_ptr<const Lyx::View::Unit> pattern = MakeClassFilterPattern(filter);
    ASSERT_NE(pattern, nullptr);
    const UnitPtr expected = PatternOf(c.members);
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*pattern, *expected))
        << ConvertToUtf8(Lyx::Util::ToString(*pattern)) << "expected:\n"
        << ConvertToUtf8(Lyx::Util::ToString(*expected));
  }
}

TEST(ClassFilterPattern, FilterNeverWrittenGivesAnEmptySetAndEachCallANewUnit) {
  const Configuration::Filter filter(Lyx::GetDefaultUnitFactory());
  const std::shared_ptr<const Lyx::View::Unit> first = MakeClassFilterPattern(filter);
  const std::shared_ptr<const Lyx::View::Unit> second = MakeClassFilterPattern(filter);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*first, *PatternOf({})));
  EXPECT_NE(first.get(), second.get());
}

}  // namespace
