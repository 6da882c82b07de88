/*
 * Checks that the data-management service holder gives back the very members it was built with and
 * reports a missing one at its caller's location. Members are compared by address, so an equal but
 * different object would fail. The holder is built in two ways: directly from pointers, where a
 * null shows up only when that member is asked for, and from the host's services, where a missing
 * component makes the building itself fail. In the second way the components offer their
 * interfaces, the provider registers the components, and MakeServiceHolder looks them up through
 * the runtime's holder.
 */
#include "enterprise/common/zud/service_holder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "enterprise/common/lyx/view_unit_factory.h"
#include "enterprise/common/runtime/service_holder.h"
#include "platform/post_office_standin.h"
#include "platform/service_provider_standin.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

// A registry that serves nothing; only its address matters here.
class IdleRegistry final : public Zud::ObjectRegistry {
 public:
  // Completes the handler inside the call and returns an empty job, which marks the request as
  // finished. The tests here send it no request.
  std::shared_ptr<Async::Job> Register(const Lyx::View::Unit&, Async::ActionHandler& handler) override {
    handler.Completed(Common::Success);
    return nullptr;
  }
  void Reserved() override {}
  std::shared_ptr<Async::Job> Update(const Lyx::View::Unit&, const Lyx::View::Unit&,
                                     Async::ActionHandler& handler) override {
    handler.Completed(Common::Success);
    return nullptr;
  }
};

TEST(ZudServiceHolder, MissingMembersThrowAtTheCallersLocationNamingTheMember) {
  const Zud::ServiceHolder empty(nullptr, nullptr, nullptr);
  // Made by hand with values that no real call site here would have, so an error carrying them
  // must have taken its location from the argument.
  const Common::ErrorLocation caller{0x1234567800000063ull, "caller.cpp", "Caller", 99};
  struct Case {
    const char* text;
    std::function<void()> get;
  };
  // The getters capture the holder and the location by reference; both are declared above and
  // outlive the table.
  const Case cases[] = {
      {"The data-management service holder has no PostOffice.", [&] { empty.GetPostOffice(caller); }},
      {"The data-management service holder has no ObjectRegistry.", [&] { empty.GetObjectRegistry(caller); }},
      {"The data-management service holder has no UnitFactory.", [&] { empty.GetUnitFactory(caller); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto e = ExpectThrows<Common::Error>(c.get);
    EXPECT_THAT(e, HasCode(0x00fc0031u));
    EXPECT_THAT(e, TextIs(c.text));
    EXPECT_EQ(e.GetLocation().id, 0x1234567800000063ull);
    EXPECT_STREQ(e.GetLocation().function, "Caller");
    EXPECT_EQ(e.GetLocation().line, 99u);
    EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
  }
}

// The type of the second pointer picks the constructor: a registry fills the registry and leaves
// the default factory, a factory replaces the default and leaves the registry missing.
TEST(ZudServiceHolder, ConstructorsFillTheMembersTheyAreGiven) {
  PlatformStandin::PostOfficeStandin post_office;
  IdleRegistry registry;
  // The address of the default factory is what the forms without a factory argument are compared
  // with.
  const auto& factory = *Lyx::GetViewUnitFactory();
  const Common::ErrorLocation here = COMMON_ERROR_LOCATION();

  const Zud::ServiceHolder office_only(&post_office);
  EXPECT_EQ(&office_only.GetPostOffice(here), &post_office);
  EXPECT_EQ(&office_only.GetUnitFactory(here), &factory);
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { office_only.GetObjectRegistry(here); }), HasCode(0x00fc0031u));

  const Zud::ServiceHolder both(&post_office, &registry);
  EXPECT_EQ(&both.GetObjectRegistry(here), &registry);
  EXPECT_EQ(&both.GetUnitFactory(here), &factory);

  const Zud::ServiceHolder with_factory(&post_office, &LyxTest::Factory());
  EXPECT_EQ(&with_factory.GetUnitFactory(here), &LyxTest::Factory());
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { with_factory.GetObjectRegistry(here); }), HasCode(0x00fc0031u));
}

// Takes the provider through three states: post office alone, both components, registry alone. The
// two incomplete states give different codes, 0x17e000e without the registry and 0x17e000b without
// the post office.
TEST(ZudServiceHolder, MadeFromTheHostsServices) {
  PlatformStandin::PostOfficeStandin post_office;
  IdleRegistry registry;
  PlatformStandin::ComponentStandin office_component;
  office_component.Offer<Zud::PostOffice>(&post_office);
  PlatformStandin::ComponentStandin registry_component;
  registry_component.Offer<Zud::ObjectRegistry>(&registry);
  PlatformStandin::ServiceProviderStandin provider;
  // Built while the provider is still empty. The later calls see the components registered after
  // this, so the lookup happens in MakeServiceHolder and not here.
  const Runtime::ServiceHolder services(&provider);
  const Common::ErrorLocation here = COMMON_ERROR_LOCATION();

  provider.Register(272, &office_component);
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { Zud::MakeServiceHolder(services); }), HasCode(0x17e000eu));
  provider.Register(273, &registry_component);
  const Zud::ServiceHolder holder = Zud::MakeServiceHolder(services);
  EXPECT_EQ(&holder.GetPostOffice(here), &post_office);
  EXPECT_EQ(&holder.GetObjectRegistry(here), &registry);
  EXPECT_EQ(&holder.GetUnitFactory(here), Lyx::GetViewUnitFactory());
  provider.Remove(272);
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { Zud::MakeServiceHolder(services); }), HasCode(0x17e000bu));
}

}  // namespace
