// Addons that hand the host a command factory, made on first request and kept until released.
#pragma once
#include <memory>

#include "core/common/error.h"
#include "core/common/non_copyable.h"
#include "enterprise/core/addons/addon_impl.h"
#include "enterprise/common/vum/command/base_factory.h"

namespace Runtime {
class ServiceHolder;
class ServiceProvider;
}  // namespace Runtime

namespace Vum {

class FactoryAddon : private Common::NonCopyable {
 public:
  virtual ~FactoryAddon() = default;
  // The addon's factory in `out`, made on the first call; it stays the addon's.
  virtual Common::Error GetFactory(Runtime::ServiceProvider* provider, CommandFactory*& out) = 0;
  virtual void ReleaseFactory(void* argument) = 0;

 protected:
  FactoryAddon() = default;
};

// Not safe for concurrent GetFactory or ReleaseFactory calls.
class BaseFactoryAddon : public Core::AddonImpl, public FactoryAddon {
 public:
  BaseFactoryAddon();
  ~BaseFactoryAddon() override;

  // Later calls give the same factory and ignore their provider. A Common::Error of making the
  // factory is returned with `out` unchanged and the addon without factory.
  Common::Error GetFactory(Runtime::ServiceProvider* provider, CommandFactory*& out) override;
  // Calls OnRelease, then deletes the factory.
  void ReleaseFactory(void* argument) override;
  virtual std::unique_ptr<CommandFactory> CreateFactory(Runtime::ServiceProvider* provider) = 0;
  // Null by default; a factory made here is given the provider.
  virtual std::unique_ptr<BaseCommandFactory> CreateFactory();
  virtual void OnRelease(void* argument);

 private:
  std::unique_ptr<Runtime::ServiceHolder> services_;
  std::unique_ptr<CommandFactory> factory_;
};

}  // namespace Vum
