// The typed value getter: reads a unit's value as a native type through one Accept, with a
// policy for a unit of another kind.
//
//   unsigned int value = 0;
//   Lyx::Util::Detail::UnitValueGetter<unsigned int, Lyx::Util::Detail::ScalarValueTag,
//                                      Lyx::Util::TypeMismatchHandlers::Throw> getter(value);
//   Lyx::View::Detail::UnitVisitorAdaptor reader(getter);
//   unit.Accept(reader);
//
// Each native type matches one kind: bool, unsigned char, unsigned short, short, unsigned int,
// int, unsigned long long, long long, double (scalar), ByteArray, Common::Guid, Common::String,
// Common::Error (complex). No kind is converted into another. A complex value is handed out by
// address, valid while the unit lives and is not changed. Nothing allocates.
#pragma once
#include <cstdint>

#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/error_handler.h"
#include "enterprise/common/lyx/types_mismatch.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/lyx/value_interfaces.h"
#include "enterprise/common/lyx/value_type_index.h"

namespace Lyx::Util {
namespace Detail {

// The value is copied into a T.
struct ScalarValueTag {};
// The value's address is stored into a pointer to const T.
struct ComplexValueTag {};

template <typename T, typename Tag>
struct GetterResult;
template <typename T>
struct GetterResult<T, ScalarValueTag> {
  using Type = T;
  using ViewInterface = View::ScalarValue<T>;
  using ModificationInterface = Modification::ScalarValue<T>;
  static Type From(const ViewInterface& value) { return value.Get(); }
};
template <typename T>
struct GetterResult<T, ComplexValueTag> {
  using Type = const T*;
  using ViewInterface = View::ComplexValue<T>;
  using ModificationInterface = Modification::ComplexValue<T>;
  static Type From(const ViewInterface& value) { return &value.Get(); }
};

// The tag of a native type.
template <typename T>
struct ValueTagOf {
  using Type = ScalarValueTag;
};
template <>
struct ValueTagOf<ByteArray> {
  using Type = ComplexValueTag;
};
template <>
struct ValueTagOf<Common::Guid> {
  using Type = ComplexValueTag;
};
template <>
struct ValueTagOf<Common::String> {
  using Type = ComplexValueTag;
};
template <>
struct ValueTagOf<Common::Error> {
  using Type = ComplexValueTag;
};
template <typename T>
using ValueTagOfT = typename ValueTagOf<T>::Type;

// The kind index of a value interface of any layer.
inline constexpr uint32_t KindOf(const View::NilValue*) { return IndexOf(ValueTypeIndex::kNil); }
template <typename U>
constexpr uint32_t KindOf(const View::ScalarValue<U>*) {
  return IndexOf(kValueTypeIndexOf<U>);
}
template <typename U>
constexpr uint32_t KindOf(const View::ComplexValue<U>*) {
  return IndexOf(kValueTypeIndexOf<U>);
}
inline constexpr uint32_t KindOf(const View::ArrayValue*) { return IndexOf(ValueTypeIndex::kArray); }
inline constexpr uint32_t KindOf(const View::CompositeValue*) { return IndexOf(ValueTypeIndex::kComposite); }

// What a policy does for a unit of another kind; specialised per policy below.
template <typename Policy, typename Result>
class MismatchPolicy;

}  // namespace Detail

namespace TypeMismatchHandlers {

// Throws the type mismatch naming both kinds, as Lyx::ModuleError 0xfa000a.
struct Throw {};
// Yields the caller's fail-safe value (for a complex type, the caller's pointer); silent.
struct ReturnFailSafeValue {};

}  // namespace TypeMismatchHandlers

namespace Detail::TypeMismatchHandlers {

// Reports to a data object's error handler, then yields the fail-safe value.
template <typename T, typename Tag>
struct ReportError {};

}  // namespace Detail::TypeMismatchHandlers

namespace Detail {

template <typename Result>
class MismatchPolicy<Util::TypeMismatchHandlers::Throw, Result> {
 public:
  [[noreturn]] void OnMismatch(Result&, uint32_t expected, uint32_t actual) const {
    ThrowTypeMismatch(expected, actual);
  }
};

template <typename Result>
class MismatchPolicy<Util::TypeMismatchHandlers::ReturnFailSafeValue, Result> {
 public:
  // `fail_safe` must outlive the visit.
  explicit MismatchPolicy(const Result& fail_safe) : fail_safe_(&fail_safe) {}
  void OnMismatch(Result& destination, uint32_t, uint32_t) const { destination = *fail_safe_; }

 private:
  const Result* fail_safe_;
};

template <typename T, typename Tag, typename Result>
class MismatchPolicy<TypeMismatchHandlers::ReportError<T, Tag>, Result> {
 public:
  // `handler` and `name` must outlive the visit.
  MismatchPolicy(ErrorHandler& handler, const StaticName& name, Result fail_safe)
      : handler_(&handler), name_(&name), fail_safe_(fail_safe) {}
  void OnMismatch(Result& destination, uint32_t expected, uint32_t actual) const {
    handler_->PropertyTypeMismatch(*name_, expected, actual);
    destination = fail_safe_;
  }

 private:
  ErrorHandler* handler_;
  const StaticName* name_;
  Result fail_safe_;
};

// Reads a unit of T's kind into the destination; any other kind goes to the policy, which is
// constructed from `policy_arguments`. The destination must outlive the visit.
template <typename T, typename Tag, typename Policy>
class UnitValueGetter {
 public:
  using Result = typename GetterResult<T, Tag>::Type;
  using Interface = typename GetterResult<T, Tag>::ViewInterface;
  static constexpr uint32_t kExpected = IndexOf(kValueTypeIndexOf<T>);

  template <typename... PolicyArguments>
  explicit UnitValueGetter(Result& destination, PolicyArguments&&... policy_arguments)
      : destination_(&destination), policy_(static_cast<PolicyArguments&&>(policy_arguments)...) {}

  void Visit(const Interface& value) { *destination_ = GetterResult<T, Tag>::From(value); }
  template <typename Other>
  void Visit(const Other& value) {
    policy_.OnMismatch(*destination_, kExpected, KindOf(&value));
  }

 private:
  Result* destination_;
  MismatchPolicy<Policy, Result> policy_;
};

}  // namespace Detail

// The value of `unit` as T (a complex T by address); another kind throws Lyx::ModuleError
// 0xfa000a naming T's kind and the unit's.
template <typename T>
typename Detail::GetterResult<T, Detail::ValueTagOfT<T>>::Type GetValue(const View::Unit& unit) {
  using Getter = Detail::UnitValueGetter<T, Detail::ValueTagOfT<T>, TypeMismatchHandlers::Throw>;
  typename Getter::Result result{};
  Getter getter(result);
  View::Detail::UnitVisitorAdaptor<Getter> reader(getter);
  unit.Accept(reader);
  return result;
}

// The value of `unit` as T, or `fail_safe` for a unit of another kind; never fails. For a
// complex T the result points into the unit or is `fail_safe` itself.
template <typename T>
typename Detail::GetterResult<T, Detail::ValueTagOfT<T>>::Type GetValueOr(
    const View::Unit& unit, const typename Detail::GetterResult<T, Detail::ValueTagOfT<T>>::Type& fail_safe) {
  using Getter = Detail::UnitValueGetter<T, Detail::ValueTagOfT<T>, TypeMismatchHandlers::ReturnFailSafeValue>;
  typename Getter::Result result{};
  Getter getter(result, fail_safe);
  View::Detail::UnitVisitorAdaptor<Getter> reader(getter);
  unit.Accept(reader);
  return result;
}

}  // namespace Lyx::Util
