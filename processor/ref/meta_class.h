// Metaclasses: one singleton per interface that knows the interface's id and counts and
// casts objects on its behalf; every singleton made is on one list until unload.
//
//   Processor::MetaClass* meta = Processor::InterfaceMetaClass<Processor::Browser>::Get();
//   Processor::InterfaceRef ref = meta->MakeReference(Processor::Browser::kInterfaceId, browser);
#pragma once
#include <type_traits>

#include "core/common/unix/scoped_lock.h"
#include "processor/ref/detail/locks.h"
#include "processor/ref/interface.h"

namespace Processor {

// Visits the direct bases of an object's interface.
class BaseVisitor {
 public:
  // True stops the enumeration. `base` does not own a count.
  virtual bool Visit(const InterfaceRef& base) = 0;

 protected:
  ~BaseVisitor() = default;
};

// `object` arguments point at the part of the metaclass's interface (see InterfaceRef).
class MetaClass {
 public:
  MetaClass(const MetaClass&) = delete;
  MetaClass& operator=(const MetaClass&) = delete;
  virtual ~MetaClass() = default;

  virtual InterfaceId GetInterfaceId() const = 0;
  // Empty.
  virtual const char* GetName() const = 0;
  // Null object: kNullInterfaceRef; the own id: {object, this} with one count added; another
  // id: the object's own QueryInterface.
  virtual InterfaceRef QueryInterface(InterfaceId id, void* object) = 0;
  // The own id: {object, this}, with one count added unless the object is null; another id:
  // kNullInterfaceRef.
  virtual InterfaceRef MakeReference(InterfaceId id, void* object) = 0;
  // The object's Interface part; null for null.
  virtual Interface* GetInterface(void* object) const = 0;
  virtual const Interface* GetConstInterface(const void* object) const = 0;
  // Calls `visitor` with each direct base part and its metaclass, then that base's own
  // bases; true as soon as the visitor returns true.
  virtual bool EnumerateBases(void* object, BaseVisitor& visitor) = 0;
  // Counting through the object's Interface part; null is ignored (TryAddRef: false).
  virtual void AddRef(void* object) = 0;
  virtual bool TryAddRef(void* object) = 0;
  virtual void Release(void* object) = 0;

  // The list of metaclasses made so far, newest first.
  static MetaClass* First() noexcept;
  MetaClass* Next() const noexcept { return next_; }

 protected:
  // Joins the list at its head; the caller holds the processor lock.
  MetaClass() noexcept;

 private:
  friend struct MetaClassList;

  MetaClass* next_;
};

// The metaclass of interface T. T provides kInterfaceId and DirectBase (an interface, or void
// when it has none).
template <typename T>
class InterfaceMetaClass final : public MetaClass {
 public:
  // The singleton, made by the first call under the processor lock. Any thread.
  static InterfaceMetaClass* Get() {
    Common::ScopedLock guard(Detail::ProcessorLock());
    if (instance_ == nullptr) instance_ = new InterfaceMetaClass;
    return instance_;
  }

  ~InterfaceMetaClass() override {
    Common::ScopedLock guard(Detail::ProcessorLock());
    if (instance_ == this) instance_ = nullptr;
  }

  InterfaceId GetInterfaceId() const override { return T::kInterfaceId; }
  const char* GetName() const override { return ""; }

  InterfaceRef QueryInterface(InterfaceId id, void* object) override {
    T* typed = static_cast<T*>(object);
    if (typed == nullptr) return kNullInterfaceRef;
    if (id != T::kInterfaceId) return typed->QueryInterface(id);
    AddRef(object);
    return {object, this};
  }

  InterfaceRef MakeReference(InterfaceId id, void* object) override {
    if (id != T::kInterfaceId) return kNullInterfaceRef;
    AddRef(object);
    return {object, this};
  }

  Interface* GetInterface(void* object) const override { return static_cast<T*>(object); }
  const Interface* GetConstInterface(const void* object) const override { return static_cast<const T*>(object); }

  bool EnumerateBases(void* object, BaseVisitor& visitor) override {
    if constexpr (std::is_void_v<typename T::DirectBase>) {
      return false;
    } else {
      using Base = typename T::DirectBase;
      Base* base = static_cast<T*>(object);  // null stays null
      MetaClass* base_meta = InterfaceMetaClass<Base>::Get();
      if (visitor.Visit({base, base_meta})) return true;
      return base_meta->EnumerateBases(base, visitor);
    }
  }

  void AddRef(void* object) override {
    if (object != nullptr) GetInterface(object)->AddRef();
  }
  bool TryAddRef(void* object) override { return object != nullptr && GetInterface(object)->TryAddRef(); }
  void Release(void* object) override { RefObject::Release(GetInterface(object)); }

 private:
  InterfaceMetaClass() = default;

  static inline InterfaceMetaClass* instance_ = nullptr;  // under the processor lock
};

namespace Detail {

// {part, T's metaclass} with one count added: what an object's QueryInterface gives for T.
template <typename T>
InterfaceRef CountedReference(T* part) {
  part->AddRef();
  return {part, InterfaceMetaClass<T>::Get()};
}

// Deletes every metaclass on the list, newest first, and empties it; the count deleted. For
// the unload handler.
size_t DeleteMetaClasses();

}  // namespace Detail
}  // namespace Processor
