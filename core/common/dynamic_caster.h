// Interfaces found by type name: an object answers which of its interfaces it offers.
//
//   void* found = object.DynamicCast("PN3Lyx13Serialization18LyxAwareSerializerE");
//   if (found != nullptr) static_cast<Lyx::Serialization::LyxAwareSerializer*>(found)->WriteUnit(key, unit);
#pragma once
#include <functional>
#include <map>
#include <string>

namespace Common {

// Type names are the compiler's type-information names of pointer types ("P" and the mangled
// name of the interface).
class DynamicCaster {
 public:
  DynamicCaster() = default;
  DynamicCaster(const DynamicCaster&) = default;
  DynamicCaster& operator=(const DynamicCaster&) = default;
  virtual ~DynamicCaster() = default;

  // The interface registered under `type_name`, as an untyped pointer into this object; null
  // for a null or unknown name.
  virtual void* DynamicCast(const char* type_name) = 0;
};

// Answers from a map of registered interfaces, filled by the derived class's constructor.
class DynamicCasterImpl : public virtual DynamicCaster {
 public:
  void* DynamicCast(const char* type_name) override;

 protected:
  DynamicCasterImpl() = default;
  ~DynamicCasterImpl() override = default;
  // Enters (or replaces) `type_name`; throws std::bad_alloc when memory is exhausted.
  void RegisterInterface(const char* type_name, void* interface_pointer);

 private:
  std::map<std::string, void*, std::less<>> interfaces_;
};

}  // namespace Common
