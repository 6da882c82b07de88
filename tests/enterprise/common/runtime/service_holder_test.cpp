#include "enterprise/common/runtime/service_holder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "enterprise/common/lyx/view_unit_factory.h"
#include "platform/service_provider_standin.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextContains;
using TestSupport::TextIs;

struct Wanted {
  virtual ~Wanted() = default;
};
struct Other {
  virtual ~Other() = default;
};

class ServiceHolderTest : public ::testing::Test {
 protected:
  ServiceHolderTest() : holder(&services) {}

  PlatformStandin::ServiceProviderStandin services;
  PlatformStandin::ComponentStandin component;
  Runtime::ServiceHolder holder;
  Wanted wanted;
  Other other;
};

TEST_F(ServiceHolderTest, GenericGetterReturnsTheOfferedInterface) {
  component.Offer<Wanted>(&wanted);
  component.Offer<Other>(&other);
  services.Register(527, &component);
  EXPECT_EQ(holder.GetService<Wanted>(527), &wanted);
  EXPECT_EQ(holder.GetService<Other>(527), &other);
  EXPECT_TRUE(holder.HasService(527));
}

TEST_F(ServiceHolderTest, MissingServicesNameTheServiceByTableOrId) {
  struct Case {
    uint32_t id;
    const char* text;
  };
  const Case cases[] = {
      {627, "The host service with the id 627 is not available."},
      {382, "The host service with the id 382 is not available."},
      {304, "The host service Vum::MesssageProcessor is not available."},
      {272, "The host service Zud::PostOffice is not available."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const auto e = ExpectThrows<Common::Error>([&] { holder.GetService<Wanted>(c.id); });
    EXPECT_THAT(e, HasCode(0xac0002u));
    EXPECT_THAT(e, TextIs(c.text));
  }
  const auto facade = ExpectThrows<Common::Error>([&] { holder.GetFacade(); });
  EXPECT_THAT(facade, HasCode(0xac0002u));
  EXPECT_THAT(facade, TextContains("382"));
}

TEST_F(ServiceHolderTest, ServiceOfAnotherTypeIsABadCastNamingTheType) {
  component.Offer<Other>(&other);
  services.Register(304, &component);
  services.Register(185, &component);
  services.Register(382, &component);
  const auto named = ExpectThrows<Common::Error>([&] { holder.GetService<Wanted>(304); });
  EXPECT_THAT(named, HasCode(0x17e0019u));
  const std::string wanted_name = std::string(typeid(Wanted).name());
  EXPECT_THAT(named, TextIs("The host service Vum::MesssageProcessor does not offer the interface " + wanted_name + "."));
  const auto unnamed = ExpectThrows<Common::Error>([&] { holder.GetService<Wanted>(185); });
  EXPECT_THAT(unnamed, HasCode(0x17e0019u));
  EXPECT_THAT(unnamed, TextIs("The host service with the id 185 does not offer the interface " + wanted_name + "."));
  const auto facade = ExpectThrows<Common::Error>([&] { holder.GetFacade(); });
  EXPECT_THAT(facade, HasCode(0x17e0019u));
  EXPECT_THAT(facade, TextContains("N7Runtime6FacadeE"));
  EXPECT_TRUE(holder.HasService(304));
}

TEST_F(ServiceHolderTest, FixedGettersUseTheirOwnCodesForMissingAndMistyped) {
  struct Case {
    uint32_t id;
    const char* type_name;
    uint32_t code;
    std::function<void()> get;
  };
  const Case cases[] = {
      {272, "PN3Zud10PostOfficeE", 0x17e000b, [&] { holder.GetPostOffice(); }},
      {273, "PN3Zud14ObjectRegistryE", 0x17e000e, [&] { holder.GetObjectRegistry(); }},
      {304, "PN3Vum16MessageProcessorE", 0x17e000f, [&] { holder.GetMessageProcessor(); }},
      {320, "PN3Vum15FeatureRegistryE", 0x17e000d, [&] { holder.GetFeatures(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    PlatformStandin::ComponentStandin mistyped;
    mistyped.Offer<Other>(&other);
    services.Remove(c.id);
    EXPECT_THAT(ExpectThrows<Common::Error>(c.get), HasCode(c.code));
    services.Register(c.id, &mistyped);
    EXPECT_THAT(ExpectThrows<Common::Error>(c.get), HasCode(c.code));
    PlatformStandin::ComponentStandin right;
    right.OfferName(c.type_name, &wanted);
    services.Register(c.id, &right);
    EXPECT_NO_THROW(c.get());
    services.Remove(c.id);
  }
  component.OfferName("PN3Zud10PostOfficeE", &wanted);
  services.Register(272, &component);
  EXPECT_EQ(static_cast<void*>(&holder.GetPostOffice()), static_cast<void*>(&wanted));
}

TEST_F(ServiceHolderTest, HasFeaturesAsksForService320) {
  EXPECT_FALSE(holder.HasFeatures());
  component.Offer<Other>(&other);
  services.Register(320, &component);
  EXPECT_TRUE(holder.HasFeatures());
}

TEST(ServiceHolder, UnitFactoryIsTheViewUnitFactory) {
  EXPECT_EQ(Runtime::ServiceHolder::GetUnitFactory(), Lyx::GetViewUnitFactory());
  EXPECT_NE(Runtime::ServiceHolder::GetUnitFactory(), nullptr);
}

TEST(ServiceNames, TableHoldsTheTenNames) {
  struct Case {
    uint32_t id;
    const char* name;
  };
  const Case cases[] = {{304, "Vum::MesssageProcessor"},
                        {344, "Core::Sessions::SessionManager"},
                        {298, "Lyx::UnitFactoryProvider"},
                        {144, "TaskManagement::TaskManager"},
                        {145, "MachineManagement::MachineManager"},
                        {273, "Zud::ObjectRegistry"},
                        {272, "Zud::PostOffice"},
                        {292, "EnvironmentAccessor"},
                        {182, "ConfigurationManagement::ConfigurationManager"},
                        {319, "Messaging::MessagingSystem"},
                        {382, ""},
                        {627, ""},
                        {0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_STREQ(Runtime::GetServiceName(c.id), c.name);
  }
}

}  // namespace
