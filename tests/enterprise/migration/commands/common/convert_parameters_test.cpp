// The convert parameters resolver: which post actions carry conversion settings, and the local
// conversion's argument made from a stage.
#include "enterprise/migration/commands/common/convert_parameters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/generated/migration_common.h"
#include "enterprise/generated/protection_configuration_common.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/impl/workflow_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

namespace MC = MigrationManagement::Commands;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using TestSupport::TextIs;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

const Lyx::View::Unit& Field(const Lyx::View::Unit& unit, const char* name) {
  return Lyx::Util::GetProperty(unit, Lyx::StaticName::Owning(name)).GetValue();
}
const Lyx::View::Unit& Field(const Lyx::BaseObject& object, const char* name) {
  return Field(object.Branch(), name);
}
std::string Text(const Lyx::View::Unit& unit) { return ConvertToUtf8(*Lyx::Util::GetValue<Common::String>(unit)); }
bool IsNil(const Lyx::View::Unit& unit) { return Lyx::Util::HasTrait(unit, Lyx::StaticName("Nil")); }

PolicyManagement::ConversionToVMInfo Settings() {
  PolicyManagement::ConversionToVMInfo settings;
  settings.Schedule.AfterFullBackup = true;
  settings.TargetHost = u"hv1";
  settings.VirtualServerType = 7;
  settings.VirtualServerStorage = u"[ds1]";
  settings.VirtualMachineName = u"replica-vm";
  settings.CpuCount = Core::Optional<uint32_t>(4);
  settings.MemorySize = Core::Optional<uint32_t>(4096);
  settings.VCenterFolder = Core::Optional<std::u16string>(u"/dc/vms");
  settings.VirtualServerStorageCreds = Core::Optional<Common::Credentials>({u"storage-user", u"storage-secret"});
  settings.VirtualServerHost = Core::Optional<std::u16string>(u"esx-7");
  settings.ResourcePoolID = Core::Optional<std::u16string>(u"pool-1");  // not carried
  return settings;
}

Vesk::Dto::Stage StageWith(const PolicyManagement::ConversionToVMInfo* settings) {
  Vesk::Dto::Stage stage = WorkflowTest::StageAt(u"smb://Server/Share/Backups%20A?x=1");
  if (settings != nullptr) {
    MC::ConversionToVMAction action(Factory());
    action.SetParameters(*settings);
    stage.PostAction = action;
  }
  return stage;
}

ConfigurationManagement::ArchiveProtectionConfiguration Protection(bool use_password) {
  ConfigurationManagement::ArchiveProtectionConfiguration protection;
  protection.UsePassword = use_password;
  protection.PasswordUrl = {u"", u"link-1"};
  return protection;
}

TEST(ConvertParameters, StagesWithoutConversionSettingsGiveNoneAndTheResolverFails) {
  struct Case {
    const char* title;
    std::function<void(Vesk::Dto::Stage&)> post_action;
  };
  const Case cases[] = {
      {"no post action", [](Vesk::Dto::Stage&) {}},
      {"an action of another class", [](Vesk::Dto::Stage& stage) { stage.PostAction = Vesk::Dto::Action(Factory()); }},
      {"a conversion action whose parameters were never set",
       [](Vesk::Dto::Stage& stage) { stage.PostAction = MC::ConversionToVMAction(Factory()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Vesk::Dto::Stage stage = StageWith(nullptr);
    c.post_action(stage);
    PolicyManagement::ConversionToVMInfo untouched = Settings();
    EXPECT_FALSE(MC::GetConversionToVMInfo(stage, untouched));
    EXPECT_EQ(untouched, Settings());

    WorkflowTest::ResolverStandin credentials;
    const auto resolver = MC::CreateLocalConvertParamsResolver(&credentials, Factory());
    MC::ConvertLastSliceParameters parameters(Factory());
    const Common::Error error = resolver->Resolve(Protection(true), stage, parameters);
    EXPECT_THAT(error, HasCode(0x00728069u));
    EXPECT_THAT(error, TextIs("The stage has no settings for the conversion to a virtual machine."));
    EXPECT_STREQ(error.GetLocation().function, "Resolve");
    EXPECT_EQ(credentials.calls, 0);
    for (const char* field : {"Archive", "VM", "Flags"}) EXPECT_TRUE(IsNil(Field(parameters, field))) << field;
  }
}

TEST(ConvertParameters, AConversionActionGivesItsSettings) {
  const PolicyManagement::ConversionToVMInfo settings = Settings();
  PolicyManagement::ConversionToVMInfo read;
  EXPECT_TRUE(MC::GetConversionToVMInfo(StageWith(&settings), read));
  EXPECT_EQ(read, settings);
}

TEST(ConvertParameters, WithoutPasswordTheArchiveIsTheStagesAndTheVmTheSettings) {
  WorkflowTest::ResolverStandin credentials;
  const auto resolver = MC::CreateLocalConvertParamsResolver(&credentials, Factory());
  const PolicyManagement::ConversionToVMInfo settings = Settings();
  MC::ConvertLastSliceParameters parameters(Factory());
  ASSERT_THAT(resolver->Resolve(Protection(false), StageWith(&settings), parameters), IsSuccess());
  EXPECT_EQ(credentials.calls, 0);

  for (const char* field : {"Archive", "VM", "VMAccessCredentials", "Flags"}) {
    EXPECT_FALSE(IsNil(Field(parameters, field))) << field;
  }
  const Lyx::View::Unit& archive = Field(parameters, "Archive");
  EXPECT_EQ(Text(Field(archive, "LocationUri")), "smb://Server/Share/Backups%20A?x=1");
  EXPECT_EQ(Text(Field(archive, "ArchiveName")), "Archive");
  EXPECT_EQ(Text(Field(archive, "ArchivePassword")), "");
  EXPECT_FALSE(IsNil(Field(archive, "ArchivePassword")));
  AccessManagement::Logon logon;
  Lyx::Serialization::DeserializeFromUnit(Field(archive, "LocationCredentials"), logon, Factory());
  EXPECT_EQ(ConvertToUtf8(logon.UserName), "location-user");
  EXPECT_EQ(ConvertToUtf8(logon.Password), "location-secret");

  MigrationManagement::VMConfiguration vm;
  Lyx::Serialization::DeserializeFromUnit(Field(parameters, "VM"), vm, Factory());
  MigrationManagement::VMConfiguration expected;
  expected.Type = 7;
  expected.Storage = u"[ds1]";
  expected.Name = u"replica-vm";
  expected.Memory = Core::Optional<uint64_t>(4096);
  expected.Processors = Core::Optional<uint32_t>(4);
  expected.Host = Core::Optional<std::u16string>(u"esx-7");
  expected.InventoryPath = Core::Optional<std::u16string>(u"/dc/vms");
  EXPECT_EQ(vm, expected);

  EXPECT_EQ(Lyx::Util::GetValue<unsigned int>(Field(parameters, "Flags")), 0u);
  Core::Optional<Common::Credentials> access;
  Lyx::Serialization::DeserializeFromUnit(Field(parameters, "VMAccessCredentials"), access, Factory());
  ASSERT_FALSE(access.IsNull);
  EXPECT_EQ(ConvertToUtf8(access.Value.UserName), "storage-user");
  EXPECT_EQ(ConvertToUtf8(access.Value.Password), "storage-secret");
}

TEST(ConvertParameters, AbsentOptionalsStayAbsent) {
  struct Case {
    const char* title;
    Core::Optional<uint32_t> memory;
    Core::Optional<uint64_t> expected;
  };
  const Case cases[] = {
      {"no memory size: absent, value 0", {}, {}},
      {"memory size 4096", Core::Optional<uint32_t>(4096), Core::Optional<uint64_t>(4096)},
      {"the largest memory size widens", Core::Optional<uint32_t>(0xFFFFFFFFu), Core::Optional<uint64_t>(0xFFFFFFFFull)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    PolicyManagement::ConversionToVMInfo settings;
    settings.MemorySize = c.memory;
    WorkflowTest::ResolverStandin credentials;
    const auto resolver = MC::CreateLocalConvertParamsResolver(&credentials, Factory());
    MC::ConvertLastSliceParameters parameters(Factory());
    ASSERT_THAT(resolver->Resolve(Protection(false), StageWith(&settings), parameters), IsSuccess());
    MigrationManagement::VMConfiguration vm;
    Lyx::Serialization::DeserializeFromUnit(Field(parameters, "VM"), vm, Factory());
    EXPECT_EQ(vm.Memory, c.expected);
    EXPECT_TRUE(vm.Processors.IsNull);
    EXPECT_TRUE(vm.Host.IsNull);
    EXPECT_TRUE(vm.InventoryPath.IsNull);
    EXPECT_EQ(vm.Type, 0u);
    Core::Optional<Common::Credentials> access({u"x", u"y"});
    Lyx::Serialization::DeserializeFromUnit(Field(parameters, "VMAccessCredentials"), access, Factory());
    EXPECT_TRUE(access.IsNull);
  }
}

TEST(ConvertParameters, APasswordProtectedArchiveGetsTheResolvedPasswordAndKeepsItsLocationCredentials) {
  WorkflowTest::ResolverStandin credentials;
  credentials.links[u"link-1"] = {u"ignored-user", u"archive-secret"};
  const auto resolver = MC::CreateLocalConvertParamsResolver(&credentials, Factory());
  const PolicyManagement::ConversionToVMInfo settings = Settings();
  MC::ConvertLastSliceParameters parameters(Factory());
  ASSERT_THAT(resolver->Resolve(Protection(true), StageWith(&settings), parameters), IsSuccess());
  EXPECT_EQ(credentials.calls, 1);
  EXPECT_TRUE(credentials.resolved_was_empty);
  const Lyx::View::Unit& archive = Field(parameters, "Archive");
  EXPECT_EQ(Text(Field(archive, "ArchivePassword")), "archive-secret");
  EXPECT_TRUE(Lyx::Util::HasTrait(Field(archive, "ArchivePassword"), Lyx::StaticName("Obscured")));
  EXPECT_EQ(Text(Field(archive, "LocationUri")), "smb://Server/Share/Backups%20A?x=1");
  AccessManagement::Logon logon;
  Lyx::Serialization::DeserializeFromUnit(Field(archive, "LocationCredentials"), logon, Factory());
  EXPECT_EQ(ConvertToUtf8(logon.UserName), "location-user");
  EXPECT_EQ(ConvertToUtf8(logon.Password), "location-secret");
}

TEST(ConvertParameters, AFailedResolverIsTheResultAndNothingIsSet) {
  WorkflowTest::ResolverStandin credentials;  // knows no link
  const auto resolver = MC::CreateLocalConvertParamsResolver(&credentials, Factory());
  const PolicyManagement::ConversionToVMInfo settings = Settings();
  MC::ConvertLastSliceParameters parameters(Factory());
  const Common::Error error = resolver->Resolve(Protection(true), StageWith(&settings), parameters);
  EXPECT_THAT(error, HasCode(0x00E10001u));
  EXPECT_THAT(error, TextIs("unknown link"));
  for (const char* field : {"Archive", "VM", "VMAccessCredentials", "Flags"}) {
    EXPECT_TRUE(IsNil(Field(parameters, field))) << field;
  }
}

TEST(ConvertParameters, ResolvingTwiceGivesTheSameArgument) {
  WorkflowTest::ResolverStandin credentials;
  credentials.links[u"link-1"] = {u"", u"archive-secret"};
  const auto resolver = MC::CreateLocalConvertParamsResolver(&credentials, Factory());
  const PolicyManagement::ConversionToVMInfo settings = Settings();
  MC::ConvertLastSliceParameters first(Factory());
  MC::ConvertLastSliceParameters second(Factory());
  ASSERT_THAT(resolver->Resolve(Protection(true), StageWith(&settings), first), IsSuccess());
  ASSERT_THAT(resolver->Resolve(Protection(true), StageWith(&settings), second), IsSuccess());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(first.Branch(), second.Branch()));
  EXPECT_EQ(credentials.calls, 2);
}

TEST(ConvertParameters, WithoutACredentialsResolverAPasswordCannotBeResolved) {
  const auto resolver = MC::CreateLocalConvertParamsResolver(nullptr, Factory());
  const PolicyManagement::ConversionToVMInfo settings = Settings();
  MC::ConvertLastSliceParameters parameters(Factory());
  EXPECT_THAT(resolver->Resolve(Protection(true), StageWith(&settings), parameters), HasCode(0xac0002u));
  EXPECT_THAT(resolver->Resolve(Protection(false), StageWith(&settings), parameters), IsSuccess());
}

}  // namespace
