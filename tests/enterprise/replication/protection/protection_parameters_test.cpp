// The specific protection parameters of a replicating plan: the declared unit and its
// registration.
#include "enterprise/replication/protection/protection_parameters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/support/registered_types.h"

namespace {

using UnitPtr = std::unique_ptr<Lyx::Construction::Unit>;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

std::vector<std::string> PropertyNames(const Lyx::View::Unit& unit) {
  struct Names final : Lyx::ItemProcessor<const Lyx::View::Property> {
    bool Process(const Lyx::View::Property& property) override {
      names.emplace_back(property.GetName().GetText());
      return false;
    }
    std::vector<std::string> names;
  } names;
  Lyx::Util::EnumerateProperties(unit, names);
  return names.names;
}

TEST(ReplicationProtectionParameters, ANewObjectHoldsTheSixSpecificFieldsAndTheTargetSettingsUnderNil) {
  const Replication::ProtectionParameters parameters(Factory());
  const Lyx::View::Unit& unit = parameters.Branch();
  const std::string printed = Printed(unit);
  EXPECT_TRUE(printed.starts_with(" Root (Composite)\n"
                                  "   [Is (Common::String) = Replication::ProtectionParameters]\n"
                                  "   [Is (Common::String) = Vesk::Dto::SpecificProtectionParameters]\n"
                                  "   BackupType (Common::String) = \n"))
      << printed;
  EXPECT_EQ(PropertyNames(unit), (std::vector<std::string>{"BackupType", "CdpEnabled", "DiskLevelOptions",
                                                            "FileLevelOptions", "InclusionRules", "Meta",
                                                            "TargetSettings"}));
  for (const std::string& name : PropertyNames(unit)) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Lyx::Util::HasTrait(Lyx::Util::GetProperty(unit, Lyx::StaticName::Owning(name.c_str())).GetValue(),
                                    Lyx::StaticName("Nil")));
  }
  // The six specific fields are those of the base class's declaration.
  const Vesk::Dto::SpecificProtectionParameters base(Factory());
  for (const std::string& name : PropertyNames(base.Branch())) {
    SCOPED_TRACE(name);
    const Lyx::StaticName field = Lyx::StaticName::Owning(name.c_str());
    EXPECT_TRUE(Lyx::Util::UnitsEqual(Lyx::Util::GetProperty(unit, field).GetValue(),
                                      Lyx::Util::GetProperty(base.Branch(), field).GetValue()));
  }
  UnitPtr target =
      Lyx::Util::Copy(Lyx::Util::GetProperty(unit, Lyx::StaticName("TargetSettings")).GetValue(), Factory());
  Lyx::Util::RemoveTrait(*target, Lyx::StaticName("Nil"));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*target, *Replication::DestinationSettings::DefaultUnit()));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*parameters.DefaultValue(), unit));
}

TEST(ReplicationProtectionParameters, RegisteredWithItsDeclaration) {
  TestSupport::ExpectRegistered(
      {{"Replication::ProtectionParameters", &Replication::ProtectionParameters::BuildSchema}});
}

}  // namespace
