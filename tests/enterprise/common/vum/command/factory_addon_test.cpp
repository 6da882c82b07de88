#include "enterprise/common/vum/command/factory_addon.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "enterprise/common/vum/command/basic_factory.h"
#include "tests/enterprise/common/vum/command/command_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::HasCode;
using TestSupport::IsSuccess;

class NoArgumentCommand : public Vum::PublicCommand {
 public:
  Common::String GetDescription() const override { return u"no argument"; }
  Common::Guid GetID() const override { return CommandTest::CommandId(); }
  std::unique_ptr<Lyx::Construction::Unit> ExecuteLogic() override { return nullptr; }
};

class TestAddon : public Vum::BaseFactoryAddon {
 public:
  using BaseFactoryAddon::CreateFactory;
  std::string GetName() const override { return "TestAddon"; }
  std::unique_ptr<Vum::CommandFactory> CreateFactory(Runtime::ServiceProvider*) override {
    ++made;
    if (fail) throw CommandTest::Failure(0x00770002);
    return std::make_unique<Vum::Factories::Basic<NoArgumentCommand>>(
        Vum::BaseCommandFactory::Parameters{CommandTest::CommandId(), "default_queue", 0, u"Business"});
  }
  void OnRelease(void* argument) override { released_with = argument; }

  bool fail = false;
  int made = 0;
  void* released_with = nullptr;
};

TEST(BaseFactoryAddon, CastsToItsFactoryAddonPart) {
  TestAddon addon;
  Core::Addon& as_addon = addon;
  EXPECT_EQ(as_addon.DynamicCast(nullptr), nullptr);
  EXPECT_EQ(as_addon.DynamicCast("PN3Vum12FactoryAddonE"), static_cast<Vum::FactoryAddon*>(&addon));
  EXPECT_EQ(as_addon.DynamicCast("PN3Lyx20TypeDeclarationAddonE"), nullptr);
  EXPECT_EQ(as_addon.GetVersion(), 1u);
}

TEST(BaseFactoryAddon, KeepsItsFactoryUntilReleased) {
  CommandTest::Host first;
  CommandTest::Host second;
  TestAddon addon;
  Vum::CommandFactory* one = nullptr;
  ASSERT_THAT(addon.GetFactory(&first.services, one), IsSuccess());
  ASSERT_NE(one, nullptr);
  Vum::CommandFactory* again = nullptr;
  ASSERT_THAT(addon.GetFactory(&second.services, again), IsSuccess());
  EXPECT_EQ(again, one);
  EXPECT_EQ(addon.made, 1);
  int marker = 0;
  addon.ReleaseFactory(&marker);
  EXPECT_EQ(addon.released_with, &marker);
  Vum::CommandFactory* fresh = nullptr;
  ASSERT_THAT(addon.GetFactory(&second.services, fresh), IsSuccess());
  EXPECT_EQ(addon.made, 2);
  ASSERT_NE(fresh, nullptr);
}

TEST(BaseFactoryAddon, FailureLeavesTheHolderAndTheAddonWithoutFactory) {
  CommandTest::Host host;
  TestAddon addon;
  addon.fail = true;
  Vum::CommandFactory* out = nullptr;
  EXPECT_THAT(addon.GetFactory(&host.services, out), HasCode(0x00770002u));
  EXPECT_EQ(out, nullptr);
  addon.fail = false;
  EXPECT_THAT(addon.GetFactory(&host.services, out), IsSuccess());
  EXPECT_NE(out, nullptr);
  EXPECT_EQ(addon.made, 2);
}

}  // namespace
