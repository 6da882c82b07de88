// Addons of one command class: the generic one over a factory class, and the one over the
// basic factory.
//
//   Vum::Addons::IsolatedBusiness<Hello> addon(id, "default_queue", 0, &kBusiness);
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/vum/command/basic_factory.h"
#include "enterprise/common/vum/command/factory_addon.h"

namespace Vum::Addons {

// Makes its factory, of class `FactoryClass`, from the command's four values.
template <typename CommandClass, typename FactoryClass>
class Basic : public BaseFactoryAddon {
 public:
  using BaseFactoryAddon::CreateFactory;

  // `kind` is a module-static text, borrowed.
  Basic(const Common::Guid& id, std::string queue, uint32_t number, const Common::String* kind)
      : id_(id), queue_(std::move(queue)), number_(number), kind_(kind) {}

  // The type-information name of the most-derived class, without a leading '*'.
  std::string GetName() const override {
    const char* name = typeid(*this).name();
    return std::string(name[0] == '*' ? name + 1 : name);
  }
  std::unique_ptr<BaseCommandFactory> CreateFactory() override {
    return std::make_unique<FactoryClass>(BaseCommandFactory::Parameters{id_, queue_, number_, *kind_});
  }
  // Null: the factory is made without the provider.
  std::unique_ptr<CommandFactory> CreateFactory(Runtime::ServiceProvider*) override { return nullptr; }

 private:
  Common::Guid id_;
  std::string queue_;
  uint32_t number_;
  const Common::String* kind_;
};

template <typename CommandClass>
class IsolatedBusiness : public Basic<CommandClass, Factories::Basic<CommandClass>> {
 public:
  using Basic<CommandClass, Factories::Basic<CommandClass>>::Basic;
};

}  // namespace Vum::Addons
