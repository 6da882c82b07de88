// A stand-in for the host's service provider and its service objects, for tests: components
// answer for the interfaces a test offers, and the provider records each lookup. Not part of
// what a real host gives the module. Built into the program that includes it; any thread.
//
//   PlatformStandin::ComponentStandin locks;
//   locks.Offer<Locking::LockManager>(&manager);
//   PlatformStandin::ServiceProviderStandin services;
//   services.Register(527, &locks);
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/service_provider.h"

namespace PlatformStandin {

class ComponentStandin final : public Runtime::ServiceComponent {
 public:
  // Answers `type_name` (a pointer type's type-information name) with `interface_pointer`.
  void OfferName(const std::string& type_name, void* interface_pointer) {
    std::lock_guard<std::mutex> hold(lock_);
    interfaces_[type_name] = interface_pointer;
  }
  template <typename T>
  void Offer(T* interface_pointer) {
    OfferName(typeid(T*).name(), interface_pointer);
  }
  // From now on the component answers null for `T`, as a service of another type does.
  template <typename T>
  void Withdraw() {
    std::lock_guard<std::mutex> hold(lock_);
    interfaces_.erase(typeid(T*).name());
  }

  void* DynamicCast(const char* type_name) override {
    if (type_name == nullptr) return nullptr;
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = interfaces_.find(type_name);
    return found == interfaces_.end() ? nullptr : found->second;
  }

 private:
  std::mutex lock_;
  std::map<std::string, void*> interfaces_;
};

class ServiceProviderStandin final : public Runtime::ServiceProvider {
 public:
  // `component` is borrowed while registered; a second registration under `id` replaces it.
  void Register(uint32_t id, Runtime::ServiceComponent* component) {
    std::lock_guard<std::mutex> hold(lock_);
    services_[id] = component;
  }
  void Remove(uint32_t id) {
    std::lock_guard<std::mutex> hold(lock_);
    services_.erase(id);
  }

  Runtime::ServiceComponent* GetService(uint32_t id) override {
    std::lock_guard<std::mutex> hold(lock_);
    lookups_.push_back(id);
    const auto found = services_.find(id);
    return found == services_.end() ? nullptr : found->second;
  }

  // The ids looked up so far, oldest first.
  std::vector<uint32_t> Lookups() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lookups_;
  }

 private:
  mutable std::mutex lock_;
  std::map<uint32_t, Runtime::ServiceComponent*> services_;
  std::vector<uint32_t> lookups_;
};

}  // namespace PlatformStandin
