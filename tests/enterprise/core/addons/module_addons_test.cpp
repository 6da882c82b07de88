// Tests of module start: the trigger list, the run of LoadAddons, the module's addons with
// their factories, and the plain-types addon.
#include "enterprise/core/addons/addon_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/trace.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/command/basic_addons.h"
#include "enterprise/common/vum/command/factory_addon.h"
#include "enterprise/common/vum/plain_types_addon.h"
#include "enterprise/core/addons/impl/loader_provider_client.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_command.h"
#include "platform/host_services_control.h"
#include "tests/enterprise/common/vum/command/command_test_support.h"
#include "tests/enterprise/core/addons/module_addons_support.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace ModuleAddonsTesting;

class ScriptedTrigger final : public Core::AddonLoadingTrigger {
 public:
  explicit ScriptedTrigger(int* runs, bool fail = false) : runs_(runs), fail_(fail) {}
  void Run(Core::AddonRegistrar&) override {
    ++*runs_;
    if (fail_) throw CommandTest::Failure(0x00770008);
  }

 private:
  int* runs_;
  bool fail_;
};

void AddTo(Core::TriggerList& list, std::unique_ptr<Core::AddonLoadingTrigger> trigger) {
  list.Add(trigger);
  EXPECT_EQ(trigger, nullptr);
}

std::unique_ptr<Lyx::Construction::Unit> Plan() {
  std::unique_ptr<Lyx::Construction::Unit> plan = Factory().CreateComposite();
  Lyx::Util::AddProperty(*plan, "Name", Factory().CreateString(u"Weekly"), Factory());
  return plan;
}

TEST(LoadModuleAddons, TheCommandFrameworkTriggerComesBeforeTheModuleAddons) {
  Core::TriggerList triggers;
  AddTo(triggers, std::make_unique<Vum::Trigger>());
  RecordingRegistrar registrar;
  Core::LoadModuleAddons(triggers, registrar);
  EXPECT_THAT(registrar.names,
              ElementsAre("Vum::PlainTypesAddon", kBackupAddonName, "BackupWorkflowCommandAddon"));
  EXPECT_EQ(registrar.taken.size(), 3u);
  for (const auto& addon : registrar.taken) EXPECT_EQ(addon->GetVersion(), 1u);
}

TEST(LoadModuleAddons, AddonsLeftWithTheModuleAreOfferedOnceAndDeleted) {
  // LeakSanitizer (asan preset) reports an addon the module failed to delete.
  Core::TriggerList triggers;
  AddTo(triggers, std::make_unique<Vum::Trigger>());
  RecordingRegistrar registrar;
  registrar.take = false;
  Core::LoadModuleAddons(triggers, registrar);
  EXPECT_THAT(registrar.names,
              ElementsAre("Vum::PlainTypesAddon", kBackupAddonName, "BackupWorkflowCommandAddon"));
}

TEST(LoadModuleAddons, TriggersRunInOrderAndAThrowingOneEndsTheLoad) {
  int first = 0;
  int failing = 0;
  int last = 0;
  Core::TriggerList triggers;
  AddTo(triggers, std::make_unique<ScriptedTrigger>(&first));
  std::unique_ptr<Core::AddonLoadingTrigger> none;
  triggers.Add(none);  // an empty entry is skipped
  AddTo(triggers, std::make_unique<Vum::Trigger>());
  AddTo(triggers, std::make_unique<ScriptedTrigger>(&failing, true));
  AddTo(triggers, std::make_unique<ScriptedTrigger>(&last));
  EXPECT_EQ(triggers.Size(), 5u);
  RecordingRegistrar registrar;
  try {
    Core::LoadModuleAddons(triggers, registrar);
    ADD_FAILURE() << "the trigger's exception was not passed on";
  } catch (const Common::Error& e) {
    EXPECT_THAT(e, HasCode(0x00770008u));
  }
  EXPECT_EQ(first, 1);
  EXPECT_EQ(failing, 1);
  EXPECT_EQ(last, 0);
  EXPECT_THAT(registrar.names, ElementsAre("Vum::PlainTypesAddon"));
}

TEST(LoadModuleAddons, ARegistrarExceptionPassesAndTheLaterAddonIsNotOffered) {
  Core::TriggerList triggers;
  RecordingRegistrar registrar;
  registrar.throw_at = 1;
  EXPECT_THROW(Core::LoadModuleAddons(triggers, registrar), Common::Error);
  EXPECT_THAT(registrar.names, ElementsAre(kBackupAddonName));
  EXPECT_TRUE(registrar.taken.empty());
}

TEST(ModuleAddons, CastsByInterfaceName) {
  Core::TriggerList triggers;
  AddTo(triggers, std::make_unique<Vum::Trigger>());
  RecordingRegistrar registrar;
  Core::LoadModuleAddons(triggers, registrar);
  for (const auto& addon : registrar.taken) {
    SCOPED_TRACE(addon->GetName());
    EXPECT_EQ(addon->DynamicCast(nullptr), nullptr);
    EXPECT_EQ(addon->DynamicCast("PN3Vum12FactoryAddonX"), nullptr);
  }
  Core::Addon& backup = *registrar.Find(kBackupAddonName);
  EXPECT_EQ(backup.DynamicCast("PN3Vum12FactoryAddonE"), static_cast<Vum::FactoryAddon*>(
                                                             dynamic_cast<Vum::BaseFactoryAddon*>(&backup)));
  EXPECT_EQ(backup.DynamicCast("PN3Lyx20TypeDeclarationAddonE"), nullptr);
  Core::Addon& types = *registrar.Find("Vum::PlainTypesAddon");
  EXPECT_EQ(types.DynamicCast("PN3Vum12FactoryAddonE"), nullptr);
  EXPECT_EQ(types.DynamicCast("PN3Lyx20TypeDeclarationAddonE"),
            static_cast<Lyx::TypeDeclarationAddon*>(dynamic_cast<Vum::PlainTypesAddon*>(&types)));
  EXPECT_EQ(registrar.Find("BackupWorkflowCommandAddon")->DynamicCast("PN3Lyx20TypeDeclarationAddonE"), nullptr);
}

TEST(ModuleAddons, TheFactoriesAnswerTheirCommandsValues) {
  CommandTest::Host first;
  CommandTest::Host second;
  RecordingRegistrar registrar;
  Core::LoadModuleAddons(Core::TriggerList(), registrar);
  ASSERT_EQ(registrar.taken.size(), 2u);

  Vum::CommandFactory& backup = FactoryOf(*registrar.Find(kBackupAddonName), &first.services);
  EXPECT_EQ(backup.GetID().ToString(), "8F01AC13-F59E-4851-9204-DE1FD77E36B4");
  EXPECT_EQ(backup.GetQueueName(), "default_queue");
  EXPECT_EQ(backup.GetNumber(), 0u);
  EXPECT_TRUE(backup.IsBusiness());
  EXPECT_EQ(backup.Query(), nullptr);
  EXPECT_EQ(dynamic_cast<Vum::BaseCommandFactory&>(backup).GetProvider(), &first.services);
  // A second request, with another provider, gets the same factory, still with the first.
  EXPECT_EQ(&FactoryOf(*registrar.Find(kBackupAddonName), &second.services), &backup);
  EXPECT_EQ(dynamic_cast<Vum::BaseCommandFactory&>(backup).GetProvider(), &first.services);
  std::unique_ptr<Vum::PublicCommand> bare = backup.CreateCommandWithoutArgument();
  ASSERT_NE(dynamic_cast<Vesk::Backup::BackupCommand*>(bare.get()), nullptr);
  EXPECT_EQ(bare->GetArgument(), nullptr);
  EXPECT_EQ(backup.CreateCommandFromArgument(*Plan()), nullptr);

  Vum::CommandFactory& workflow = FactoryOf(*registrar.Find("BackupWorkflowCommandAddon"), &first.services);
  EXPECT_EQ(workflow.GetID().ToString(), "F30407D6-601F-11E0-9C67-FF46DFD72085");
  EXPECT_EQ(workflow.GetQueueName(), "default_queue");
  EXPECT_EQ(workflow.GetNumber(), 2u);
  EXPECT_FALSE(workflow.IsBusiness());
  EXPECT_EQ(dynamic_cast<Vum::BaseCommandFactory&>(workflow).GetProvider(), &first.services);
}

// Records each declared name with its builder.
class RecordingReceiver final : public Lyx::TypeDeclarationReceiver {
 public:
  void DeclareType(const std::string& name, Lyx::DeclarationBuilder builder) override {
    names.push_back(name);
    builders.push_back(builder);
  }
  std::vector<std::string> names;
  std::vector<Lyx::DeclarationBuilder> builders;
};

Lyx::Util::UnitBuilderRef BuilderA(Lyx::Util::UnitBuilderRef handle) { return handle; }
Lyx::Util::UnitBuilderRef BuilderB(Lyx::Util::UnitBuilderRef handle) { return handle; }

TEST(PlainTypesAddon, DeclaresTypesInUtf16OrderAsUtf8) {
  RecordingReceiver none;
  EXPECT_THAT(Lyx::DeclareRegisteredTypes(Lyx::RegisteredTypes(), none), IsSuccess());
  EXPECT_TRUE(none.names.empty());

  // U+1F600 is a surrogate pair, so it sorts before U+FFFD in UTF-16 (not in code points).
  const Lyx::RegisteredTypes types = {{u"\uFFFD", &BuilderA},
                                      {u"\U0001F600", &BuilderB},
                                      {u"Vesk::Dto::Stage", &BuilderA},
                                      {u"Vesk::Dto::BackupPlan", &BuilderB},
                                      {u"caf\u00e9", &BuilderA}};
  RecordingReceiver receiver;
  EXPECT_THAT(Lyx::DeclareRegisteredTypes(types, receiver), IsSuccess());
  EXPECT_THAT(receiver.names, ElementsAre("Vesk::Dto::BackupPlan", "Vesk::Dto::Stage", "caf\xC3\xA9",
                                          "\xF0\x9F\x98\x80", "\xEF\xBF\xBD"));
  EXPECT_THAT(receiver.builders, ElementsAre(&BuilderB, &BuilderA, &BuilderA, &BuilderB, &BuilderA));
}

TEST(PlainTypesAddon, DeclaresTheProcessRegistry) {
  Vum::PlainTypesAddon addon;
  EXPECT_EQ(addon.GetName(), "Vum::PlainTypesAddon");
  EXPECT_EQ(addon.GetTypeSource(), "");
  RecordingReceiver receiver;
  EXPECT_THAT(addon.DeclareTypes(receiver), IsSuccess());
  EXPECT_EQ(receiver.names.size(), Lyx::GetRegisteredTypes().size());
  for (size_t i = 1; i < receiver.names.size(); ++i) {
    Common::String before;
    Common::String after;
    Common::Utf8ToUtf16(before, receiver.names[i - 1].c_str(), Common::kUpToNul);
    Common::Utf8ToUtf16(after, receiver.names[i].c_str(), Common::kUpToNul);
    EXPECT_LT(before, after);
  }
}

class LocalCommand : public Vum::PublicCommand {
 public:
  Common::String GetDescription() const override { return u"local"; }
  Common::Guid GetID() const override { return CommandTest::CommandId(); }
  std::unique_ptr<Lyx::Construction::Unit> ExecuteLogic() override { return nullptr; }
};

TEST(IsolatedBusinessAddon, NamesItsClassWithoutTheLocalMark) {
  static const Common::String kKind = u"Business";
  Vum::Addons::IsolatedBusiness<LocalCommand> addon(CommandTest::CommandId(), "queue", 7, &kKind);
  EXPECT_EQ(addon.GetName(), "N3Vum6Addons16IsolatedBusinessIN12_GLOBAL__N_112LocalCommandEEE");
  EXPECT_EQ(addon.CreateFactory(nullptr), nullptr);
  std::unique_ptr<Vum::BaseCommandFactory> factory = addon.CreateFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->GetQueueName(), "queue");
  EXPECT_EQ(factory->GetNumber(), 7u);
  EXPECT_NE(dynamic_cast<LocalCommand*>(factory->CreateCommandWithoutArgument().get()), nullptr);
}

TEST(AddonInitializeDeathTest, StoresTheProviderAndSetsTheTraceLevel) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                Vum::PlainTypesAddon addon;
                addon.Initialize(Core::AddonInitContext{&PlatformStandin::StandinAddonLoaderProvider(), 1});
                if (&AddonLoaderProviderClient::Get() != &PlatformStandin::StandinAddonLoaderProvider()) return false;
                // Level 1 now passes the global level: a sink that is not forced gets it.
                struct Sink final : Common::TraceLogic {
                  void TraceError(uintptr_t, uint32_t, const Common::Error&) override { ++seen; }
                  int seen = 0;
                } sink;
                Common::AddTraceLogic(&sink);
                Common::TraceError(1, CommandTest::Failure(0x00770001));
                Common::RemoveTraceLogic(&sink);
                return sink.seen == 1 && TestSupport::CapturedAssertions().empty();
              }),
              ::testing::ExitedWithCode(0), ::testing::_);
}

}  // namespace
