// A command-service command for tests: its body is a test's function, run inside Execute with
// the host stand-ins of the command tests plus the location manager (154).
#pragma once
#include <functional>
#include <memory>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "platform/location_manager_standin.h"
#include "tests/enterprise/common/vum/command/command_test_support.h"

namespace NrvTest {

// The body runs once per Execute; what it throws is the run's failure.
template <typename Base>
class ServiceCommand : public Base {
 public:
  using Base::Base;
  Common::String GetDescription() const override { return u"service command"; }
  Common::Guid GetID() const override { return CommandTest::CommandId(); }
  std::unique_ptr<Lyx::Construction::Unit> ExecuteLogic() override {
    if (body) body();
    return nullptr;
  }
  std::function<void()> body;
};

// CommandTest::Host with the location-manager stand-in registered under 154.
struct ServiceHost : CommandTest::Host {
  ServiceHost() {
    location_component.Offer<LocationManagement::LocationManager>(&locations);
    services.Register(154, &location_component);
  }
  PlatformStandin::LocationManagerStandin locations;
  PlatformStandin::ComponentStandin location_component;
};

}  // namespace NrvTest
