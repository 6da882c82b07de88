// What the tests of module start share: a registrar that records the addons it is offered, the
// factory of an addon and the texts of a unit.
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/command/factory_addon.h"
#include "enterprise/core/addons/addon_controller.h"
#include "platform/host_services_control.h"
#include "tests/enterprise/common/vum/command/command_test_support.h"
#include "tests/support/error_matchers.h"

namespace ModuleAddonsTesting {

using ::testing::ElementsAre;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using TestSupport::TextIs;
using Kind = PlatformStandin::ActivityContextStandin::UnitKind;

inline constexpr char kBackupAddonName[] = "N3Vum6Addons16IsolatedBusinessIN4Vesk6Backup13BackupCommandEEE";

inline const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

// Takes every addon it is offered (or none), keeping their names in order.
class RecordingRegistrar final : public Core::AddonRegistrar {
 public:
  void RegisterAddon(std::unique_ptr<Core::Addon>& addon) override {
    ASSERT_NE(addon, nullptr);
    names.push_back(addon->GetName());
    if (throw_at == names.size()) throw CommandTest::Failure(0x00770009);
    if (take) taken.push_back(std::move(addon));
  }
  // The taken addon of that name, or null.
  Core::Addon* Find(const std::string& name) const {
    for (const auto& addon : taken) {
      if (addon->GetName() == name) return addon.get();
    }
    return nullptr;
  }

  bool take = true;
  size_t throw_at = 0;  // 1-based offer that throws; 0: none
  std::vector<std::string> names;
  std::vector<std::unique_ptr<Core::Addon>> taken;
};

inline Vum::CommandFactory& FactoryOf(Core::Addon& addon, Runtime::ServiceProvider* provider) {
  auto* part = static_cast<Vum::FactoryAddon*>(addon.DynamicCast("PN3Vum12FactoryAddonE"));
  EXPECT_NE(part, nullptr);
  Vum::CommandFactory* factory = nullptr;
  EXPECT_THAT(part->GetFactory(provider, factory), IsSuccess());
  EXPECT_NE(factory, nullptr);
  return *factory;
}

inline std::string Text(const Lyx::View::Unit& unit, const char* name) {
  const Common::String* text = Lyx::Util::GetValueOr<Common::String>(
      Lyx::Util::GetProperty(unit, Lyx::StaticName::Borrowing(name)).GetValue(), nullptr);
  return text == nullptr ? "<not a text>" : Common::MakeUtf8String(text->c_str());
}

}  // namespace ModuleAddonsTesting
