// The one-click recovery activation request and response.
#include "enterprise/hrl/zelm/zelm_activation.h"

#include <gtest/gtest.h>

#include <string>

#include "core/common/guid.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "tests/support/declared_unit_table.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::Declared;
using TestSupport::DeclaredUnit;
using TestSupport::PrintedUnit;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

const Lyx::Construction::Unit& Field(const Lyx::BaseObject& object, const char* name) {
  return Lyx::Util::GetProperty(object.Branch(), Lyx::StaticName::Owning(name)).GetValue();
}

// A logon record's fields at the depth of a record field's own fields.
std::string LogonAt5(const char* name, const char* user, const char* password) {
  return std::string("     ") + name +
         " (Composite)\n"
         "       [Is (Common::String) = AccessManagement::Logon]\n"
         "       [Version (y) = 1]\n"
         "       Password (Common::String) = " +
         password +
         "\n"
         "       UserName (Common::String) = " +
         user + "\n";
}

const DeclaredUnit kUnits[] = {
    Declared<HRL::ZELM::ZelmActivationRequest>(
        "HRL::ZELM::ZelmActivationRequest",
        " Root (Composite)\n"
        "   [Is (Common::String) = HRL::ZELM::ZelmActivationRequest]\n"
        "   Config (Composite)\n"
        "     [Is (Common::String) = ZelmManagement::OneClickRecoveryConfig]\n"
        "     [Nil (NIL)]\n"
        "     [Version (y) = 6]\n"
        "     ArchiveName (Common::String) = \n"
        "     ArchivePassword (Common::String) = \n" +
            LogonAt5("ArchivePasswordLink", "", "") + LogonAt5("LocationCredentials", "", "") +
            "     LocationType (j) = 0\n"
            "     LocationUri (Common::String) = \n"
            "     Password (Common::String) = \n" +
            LogonAt5("PasswordLink", "", "") +
            "     PlanID (NIL)\n"
            "       [IsOptional (Common::String) = optional_type]\n"
            "       [is_null (b) = 1]\n"
            "   IsOcr (b) = 0\n"
            "     [Nil (NIL)]\n"),
    // One trait, no property.
    Declared<HRL::ZELM::ZelmActivationResponse>("HRL::ZELM::ZelmActivationResponse",
                                                " Root (Composite)\n"
                                                "   [Is (Common::String) = HRL::ZELM::ZelmActivationResponse]\n"),
};

TEST(ZelmActivation, DeclaredUnitsRegisteredInOrderAndHandedToThePlainTypesAddon) {
  TestSupport::ExpectDeclaredUnits(kUnits);
}

TEST(ZelmActivationConcurrency, FirstUsersOnSixteenThreadsShareOneDefaultPerClass) {
  TestSupport::ExpectOneDefaultUnderFirstUse(kUnits);
}

ZelmManagement::OneClickRecoveryConfig FilledConfig() {
  ZelmManagement::OneClickRecoveryConfig config;
  config.ArchiveName = u"Archive 1";
  config.ArchivePassword = u"pw-a";
  config.LocationUri = u"file:///backups";
  config.LocationType = 2;
  config.LocationCredentials = {u"alice", u"pw-l"};
  config.Password = u"pw-z";
  config.ArchivePasswordLink = {u"link", u"pw-k"};
  config.PasswordLink = {u"plink", u"pw-p"};
  Common::Guid plan;
  Common::ParseGuidOrZero(plan, "F30407D6-601F-11E0-9C67-FF46DFD72085");
  config.PlanID.Set(plan);
  return config;
}

TEST(ZelmActivation, TheSettersLeaveNoNilAndConfigHoldsTheWritersUnit) {
  HRL::ZELM::ZelmActivationRequest request(Factory());
  request.SetIsOcr(true);
  request.SetConfig(FilledConfig());
  EXPECT_EQ(PrintedUnit(Field(request, "IsOcr")), " Root (b) = 1\n");
  EXPECT_EQ(PrintedUnit(Field(request, "Config")),
            " Root (Composite)\n"
            "   [Is (Common::String) = ZelmManagement::OneClickRecoveryConfig]\n"
            "   [Version (y) = 6]\n"
            "   ArchiveName (Common::String) = Archive 1\n"
            "   ArchivePassword (Common::String) = pw-a\n"
            "   ArchivePasswordLink (Composite)\n"
            "     [Is (Common::String) = AccessManagement::Logon]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = pw-k\n"
            "     UserName (Common::String) = link\n"
            "   LocationCredentials (Composite)\n"
            "     [Is (Common::String) = AccessManagement::Logon]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = pw-l\n"
            "     UserName (Common::String) = alice\n"
            "   LocationType (j) = 2\n"
            "   LocationUri (Common::String) = file:///backups\n"
            "   Password (Common::String) = pw-z\n"
            "   PasswordLink (Composite)\n"
            "     [Is (Common::String) = AccessManagement::Logon]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = pw-p\n"
            "     UserName (Common::String) = plink\n"
            "   PlanID (Common::Guid) = F30407D6-601F-11E0-9C67-FF46DFD72085\n"
            "     [IsOptional (Common::String) = optional_type]\n"
            "     [is_null (b) = 0]\n");
}

TEST(ZelmActivation, ASecondConfigReplacesTheFirstAsAWhole) {
  HRL::ZELM::ZelmActivationRequest request(Factory());
  request.SetConfig(FilledConfig());
  ZelmManagement::OneClickRecoveryConfig second;
  second.LocationType = 7;
  request.SetConfig(second);
  EXPECT_EQ(PrintedUnit(Field(request, "Config")),
            " Root (Composite)\n"
            "   [Is (Common::String) = ZelmManagement::OneClickRecoveryConfig]\n"
            "   [Version (y) = 6]\n"
            "   ArchiveName (Common::String) = \n"
            "   ArchivePassword (Common::String) = \n"
            "   ArchivePasswordLink (Composite)\n"
            "     [Is (Common::String) = AccessManagement::Logon]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = \n"
            "     UserName (Common::String) = \n"
            "   LocationCredentials (Composite)\n"
            "     [Is (Common::String) = AccessManagement::Logon]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = \n"
            "     UserName (Common::String) = \n"
            "   LocationType (j) = 7\n"
            "   LocationUri (Common::String) = \n"
            "   Password (Common::String) = \n"
            "   PasswordLink (Composite)\n"
            "     [Is (Common::String) = AccessManagement::Logon]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = \n"
            "     UserName (Common::String) = \n"
            "   PlanID (NIL)\n"
            "     [IsOptional (Common::String) = optional_type]\n"
            "     [is_null (b) = 1]\n");
}

TEST(ZelmActivation, AResponseWithoutDataHoldsNoUnitButKnowsItsDefault) {
  const HRL::ZELM::ZelmActivationResponse response;
  EXPECT_FALSE(response.HasBranch());
  EXPECT_EQ(PrintedUnit(*response.DefaultValue()),
            " Root (Composite)\n"
            "   [Is (Common::String) = HRL::ZELM::ZelmActivationResponse]\n");
}

TEST(ZelmActivation, SetIsOcrWithoutDataFailsNamingTheBranch) {
  HRL::ZELM::ZelmActivationRequest request;
  const Common::Error error = TestSupport::ExpectThrows<Common::Error>([&] { request.SetIsOcr(true); });
  EXPECT_THAT(error, TestSupport::HasCode(0xfa0001u));
  ASSERT_NE(error.GetLocation().function, nullptr);
  EXPECT_STREQ(error.GetLocation().function, "Branch");
}

}  // namespace
