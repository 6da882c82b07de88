// Helpers of the sub-command tests: a factory of scripted commands, a command that runs until it
// is cancelled, and a host that also offers the facade, the feature registry and the activity
// storage stand-ins.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/command/activity.h"
#include "enterprise/common/vum/command/base_factory.h"
#include "enterprise/common/vum/command/command_activity.h"
#include "platform/activity_storage_standin.h"
#include "platform/facade_standin.h"
#include "platform/feature_registry_standin.h"
#include "tests/enterprise/common/vum/command/command_test_support.h"

namespace SubCommandTest {

inline const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

inline Common::Guid Id(const char* text) {
  Common::Guid id;
  id.Parse(text);
  return id;
}

// A name owning `text`, hashed as a literal of that text is.
inline Lyx::StaticName Name(const char* text) {
  const std::string_view view(text);
  return Lyx::StaticName::Owning(view, Lyx::HashStaticName(text, static_cast<int32_t>(view.size() + 1)));
}

inline std::shared_ptr<const Lyx::View::Unit> Shared(std::unique_ptr<Lyx::Construction::Unit> unit) {
  return std::shared_ptr<const Lyx::View::Unit>(std::move(unit));
}

inline std::string Text(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

// Makes commands with `make` (a null `make` makes none), with the identity it is given.
class TestFactory final : public Vum::BaseCommandFactory {
 public:
  TestFactory(const Common::Guid& id, uint32_t number, const char16_t* kind,
              std::function<std::unique_ptr<Vum::Command>()> make)
      : BaseCommandFactory({id, "default_queue", number, Common::String(kind)}), make_(std::move(make)) {}
  std::unique_ptr<Vum::Command> CreateCommandFromArgument(const Lyx::View::Unit&) override {
    return make_ ? make_() : nullptr;
  }

 private:
  std::function<std::unique_ptr<Vum::Command>()> make_;
};

// Runs until cancelled, then fails, so that its result is the cancelled one whenever the cancel
// comes; ends with success after at most `limit` (a safety net: a test that waits for this
// command to end on its own is wrong).
inline std::unique_ptr<CommandTest::ScriptedCommand> MakeRunUntilCancelled(
    std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
  auto command = std::make_unique<CommandTest::ScriptedCommand>();
  CommandTest::ScriptedCommand* self = command.get();
  command->body = [self, limit](Vum::ActivityContext&) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!self->IsCancelled() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return self->IsCancelled() ? CommandTest::Failure(0x00770010u, u"stopped") : Common::Error();
  };
  return command;
}

// The command host with the facade (382), the feature registry (320) and the activity storage
// (308) offered too; a test removes what it needs missing.
struct SubHost : CommandTest::Host {
  SubHost() : facade(factories, &services), features(factories) {
    facade_component.Offer<Runtime::Facade>(&facade);
    features_component.Offer<Vum::FeatureRegistry>(&features);
    storage_component.Offer<Vum::ActivityStorage>(&storage);
    services.Register(382, &facade_component);
    services.Register(320, &features_component);
    services.Register(308, &storage_component);
  }

  PlatformStandin::CommandFactoriesStandin factories;
  PlatformStandin::ActivityStorageStandin storage;
  PlatformStandin::FacadeStandin facade;
  PlatformStandin::FeatureRegistryStandin features;
  PlatformStandin::ComponentStandin facade_component;
  PlatformStandin::ComponentStandin features_component;
  PlatformStandin::ComponentStandin storage_component;
};

}  // namespace SubCommandTest
