// The arguments and answers of the archive validation, re-index and media ejection commands.
#include "enterprise/nrv/common/command_requests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/common/guid.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/generated/protection_configuration_common.h"
#include "tests/support/registered_types.h"

namespace {

using AccessManagement::Logon;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

Common::Guid GuidOf(const char* text) {
  Common::Guid guid;
  Common::ParseGuidOrZero(guid, text);
  return guid;
}

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }
std::string Masked(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToMaskedString(unit, 1 << 16)); }

const Lyx::View::Unit& Field(const Lyx::BaseObject& object, const char* name) {
  return Lyx::Util::GetProperty(object.Branch(), Lyx::StaticName::Owning(name)).GetValue();
}

TEST(PrepareValidationArgument, ANewArgumentHasTenUnsetFieldsWithTheObscuredPasswordAndSpeedLimit) {
  const NRV::PrepareValidationArgument argument(Factory());
  EXPECT_EQ(Printed(argument.Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = NRV::PrepareValidationArgument]\n"
            "   ArchiveCredentialsId (Composite)\n"
            "     [Is (Common::String) = AccessManagement::Logon]\n"
            "     [Nil (NIL)]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = \n"
            "     UserName (Common::String) = \n"
            "   ArchiveName (Common::String) = \n"
            "     [Nil (NIL)]\n"
            "   ArchivePassword (Common::String) = \n"
            "     [Nil (NIL)]\n"
            "     [Obscured (NIL)]\n"
            "   ForceAutoRepair (b) = 0\n"
            "     [Nil (NIL)]\n"
            "   LocationCredentials (Composite)\n"
            "     [Is (Common::String) = AccessManagement::Logon]\n"
            "     [Nil (NIL)]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = \n"
            "     UserName (Common::String) = \n"
            "   LocationUri (Common::String) = \n"
            "     [Nil (NIL)]\n"
            "   OwnerID (Common::Guid) = 00000000-0000-0000-0000-000000000000\n"
            "     [Nil (NIL)]\n"
            "   PlanID (Common::Guid) = 00000000-0000-0000-0000-000000000000\n"
            "     [Nil (NIL)]\n"
            "   SpeedLimit (Composite)\n"
            "     [Is (Common::String) = ConfigurationManagement::SpeedConfiguration]\n"
            "     [Nil (NIL)]\n"
            "     [Version (y) = 57]\n"
            "     Mode (j) = 0\n"
            "     Value (j) = 100\n"
            "   ValidateLastSliceOnly (b) = 0\n"
            "     [Nil (NIL)]\n");
}

TEST(PrepareValidationArgument, SettersFillTheirFieldsAndLogonsPrintTheirPasswordsMasked) {
  NRV::PrepareValidationArgument argument(Factory());
  argument.SetPlanID(GuidOf("F30407D6-601F-11E0-9C67-FF46DFD72085"));
  argument.SetArchiveName(u"Archive 1");
  argument.SetOwnerID(GuidOf("0A000000-0000-0000-0000-0000000000B0"));
  argument.SetLocationUri(u"file:///backups");
  argument.SetLocationCredentials(Logon{u"alice", u"pw-location"});
  argument.SetValidateLastSliceOnly(true);
  argument.SetArchiveCredentialsId(Logon{u"bob", u"pw-archive"});
  const std::string printed = Masked(*argument.CopyWithoutNil());
  EXPECT_EQ(printed,
            " Root (Composite)\n"
            "   [Is (Common::String) = NRV::PrepareValidationArgument]\n"
            "   ArchiveCredentialsId (Composite)\n"
            "     [Is (Common::String) = AccessManagement::Logon]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = ***\n"
            "     UserName (Common::String) = bob\n"
            "   ArchiveName (Common::String) = Archive 1\n"
            "   LocationCredentials (Composite)\n"
            "     [Is (Common::String) = AccessManagement::Logon]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = ***\n"
            "     UserName (Common::String) = alice\n"
            "   LocationUri (Common::String) = file:///backups\n"
            "   OwnerID (Common::Guid) = 0A000000-0000-0000-0000-0000000000B0\n"
            "   PlanID (Common::Guid) = F30407D6-601F-11E0-9C67-FF46DFD72085\n"
            "   ValidateLastSliceOnly (b) = 1\n");
  EXPECT_THAT(printed, ::testing::Not(::testing::HasSubstr("pw-")));
}

TEST(PrepareValidationArgument, ALogonSetterKeepsTheOldUnitsTraitsButNilIsEmptyAndPtrMark) {
  NRV::PrepareValidationArgument argument(Factory());
  Lyx::Construction::Unit& old =
      Lyx::Util::GetProperty(argument.Branch(), Lyx::StaticName("LocationCredentials")).GetValue();
  Lyx::Util::AddTrait(old, Lyx::StaticName("Kept"), Factory().CreateDWord(7), Factory());
  Lyx::Util::AddTrait(old, Lyx::StaticName("IsEmpty"), Factory().CreateNil(), Factory());
  Lyx::Util::AddTrait(old, Lyx::StaticName("ptr_mark"), Factory().CreateNil(), Factory());
  argument.SetLocationCredentials(Logon{u"carol", u"pw"});
  const Lyx::View::Unit& field = Field(argument, "LocationCredentials");
  EXPECT_TRUE(Lyx::Util::HasTrait(field, "Kept"));
  for (const char* gone : {"Nil", "IsEmpty", "ptr_mark"})
    EXPECT_FALSE(Lyx::Util::HasTrait(field, Lyx::StaticName::Owning(gone))) << gone;
  Logon read;
  Lyx::Serialization::DeserializeFromUnit(field, read, Factory());
  EXPECT_EQ(read, (Logon{u"carol", u"pw"}));
}

TEST(PrepareValidationArgument, TheDefaultSpeedLimitReadsBackAsModeZeroValueHundred) {
  const NRV::PrepareValidationArgument argument(Factory());
  ConfigurationManagement::SpeedConfiguration speed{7, 7};
  Lyx::Serialization::DeserializeFromUnit(Field(argument, "SpeedLimit"), speed, Factory());
  EXPECT_EQ(speed.Mode, 0u);
  EXPECT_EQ(speed.Value, 100u);
}

TEST(ReindexArchiveCommand, TheDerivedRequestsCarryTheBaseFieldsFirstAndBothIsTraits) {
  const NRV::ReindexArchiveCommand::UriSpecifiedRequest by_uri(Factory());
  EXPECT_EQ(Printed(by_uri.Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = NRV::ReindexArchiveCommand::Request]\n"
            "   [Is (Common::String) = NRV::ReindexArchiveCommand::UriSpecifiedRequest]\n"
            "   ArchivePassword (Common::String) = \n"
            "     [Nil (NIL)]\n"
            "   ArchiveUri (Common::String) = \n"
            "     [Nil (NIL)]\n"
            "   LocationCredentials (Composite)\n"
            "     [Is (Common::String) = AccessManagement::Logon]\n"
            "     [Nil (NIL)]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = \n"
            "     UserName (Common::String) = \n");
  const NRV::ReindexArchiveCommand::NameSpecifiedRequest by_name(Factory());
  EXPECT_EQ(Printed(by_name.Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = NRV::ReindexArchiveCommand::NameSpecifiedRequest]\n"
            "   [Is (Common::String) = NRV::ReindexArchiveCommand::Request]\n"
            "   ArchiveName (Common::String) = \n"
            "     [Nil (NIL)]\n"
            "   ArchivePassword (Common::String) = \n"
            "     [Nil (NIL)]\n"
            "   LocationCredentials (Composite)\n"
            "     [Is (Common::String) = AccessManagement::Logon]\n"
            "     [Nil (NIL)]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = \n"
            "     UserName (Common::String) = \n"
            "   LocationUri (Common::String) = \n"
            "     [Nil (NIL)]\n");
}

TEST(ReindexArchiveCommand, ThePlainPasswordIsStoredAsGivenAndPrintedMasked) {
  NRV::ReindexArchiveCommand::UriSpecifiedRequest request(Factory());
  request.SetArchivePassword(u"pw-plain");
  request.SetLocationCredentials(Logon{u"dave", u"pw-location"});
  request.SetArchiveUri(u"file:///backups/a.tib");
  EXPECT_EQ(Printed(Field(request, "ArchivePassword")), " Root (Common::String) = pw-plain\n");
  const std::string masked = Masked(*request.CopyWithoutNil());
  EXPECT_EQ(masked,
            " Root (Composite)\n"
            "   [Is (Common::String) = NRV::ReindexArchiveCommand::Request]\n"
            "   [Is (Common::String) = NRV::ReindexArchiveCommand::UriSpecifiedRequest]\n"
            "   ArchivePassword (Common::String) = ***\n"
            "   ArchiveUri (Common::String) = file:///backups/a.tib\n"
            "   LocationCredentials (Composite)\n"
            "     [Is (Common::String) = AccessManagement::Logon]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = ***\n"
            "     UserName (Common::String) = dave\n");
}

TEST(ReindexArchiveCommand, TheResponseHoldsTheArchiveDescriptionsDefaultUnit) {
  const NRV::ReindexArchiveCommand::Response response(Factory());
  const Lyx::View::Unit& archive = Field(response, "Archive");
  EXPECT_TRUE(Lyx::Util::HasTrait(archive, "Nil"));
  EXPECT_THAT(Printed(archive), ::testing::StartsWith(" Root (Composite)\n"
                                                      "   [Is (Common::String) = ArchiveManagement::ArchiveInfo]\n"));
}

TEST(EjectMediaForSlices, SlicesUriBecomesATextListAndAnEmptyListAnEmptyContainer) {
  NRV::EjectMediaForSlices::Request request(Factory());
  EXPECT_EQ(Printed(request.Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = NRV::EjectMediaForSlices::Request]\n"
            "   Credentials (Composite)\n"
            "     [Is (Common::String) = AccessManagement::Logon]\n"
            "     [Nil (NIL)]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = \n"
            "     UserName (Common::String) = \n"
            "   SlicesUri (Array)\n"
            "     [Nil (NIL)]\n");
  request.SetSlicesUri({});
  EXPECT_EQ(Printed(Field(request, "SlicesUri")),
            " Root (Array)\n"
            "   [IsContainer (Common::String) = vector]\n");
  request.SetSlicesUri({u"file:///a.tib", u"file:///b.tib"});
  request.SetCredentials(Logon{u"erin", u"pw-eject"});
  EXPECT_EQ(Masked(*request.CopyWithoutNil()),
            " Root (Composite)\n"
            "   [Is (Common::String) = NRV::EjectMediaForSlices::Request]\n"
            "   Credentials (Composite)\n"
            "     [Is (Common::String) = AccessManagement::Logon]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = ***\n"
            "     UserName (Common::String) = erin\n"
            "   SlicesUri (Array)\n"
            "     [IsContainer (Common::String) = vector]\n"
            "     0 (Common::String) = file:///a.tib\n"
            "     1 (Common::String) = file:///b.tib\n");
}

TEST(CommandRequests, TheSevenClassesAreRegisteredWithTheirDeclarations) {
  TestSupport::ExpectRegistered({
      {"NRV::PrepareValidationProxyResponse", &NRV::PrepareValidationProxyResponse::BuildSchema},
      {"NRV::PrepareValidationArgument", &NRV::PrepareValidationArgument::BuildSchema},
      {"NRV::ReindexArchiveCommand::Request", &NRV::ReindexArchiveCommand::Request::BuildSchema},
      {"NRV::ReindexArchiveCommand::UriSpecifiedRequest",
       &NRV::ReindexArchiveCommand::UriSpecifiedRequest::BuildSchema},
      {"NRV::ReindexArchiveCommand::NameSpecifiedRequest",
       &NRV::ReindexArchiveCommand::NameSpecifiedRequest::BuildSchema},
      {"NRV::ReindexArchiveCommand::Response", &NRV::ReindexArchiveCommand::Response::BuildSchema},
      {"NRV::EjectMediaForSlices::Request", &NRV::EjectMediaForSlices::Request::BuildSchema},
  });
  const NRV::PrepareValidationProxyResponse response(Factory());
  EXPECT_EQ(Printed(*response.DefaultValue()),
            " Root (Composite)\n"
            "   [Is (Common::String) = NRV::PrepareValidationProxyResponse]\n");
}

}  // namespace
