// In-memory values of the nil, scalar and complex kinds. Each holder implements its kind's
// value interface of all three layers with one object, and stores the value inside itself.
#pragma once
#include <utility>

#include "enterprise/common/lyx/value_interfaces.h"

namespace Lyx {

class NilValueHolder final : public Construction::NilValue {};

// bool, unsigned and signed 8, 16, 32, 64 bits, double. Set stores the value as it is.
template <typename T>
class ScalarValueHolder final : public Construction::ScalarValue<T> {
 public:
  explicit ScalarValueHolder(T value) noexcept : value_(value) {}

  T Get() const override { return value_; }
  void Set(T value) override { value_ = value; }

 private:
  T value_;
};

// ByteArray, Common::Guid, Common::String and Common::Error. Set copies the value; setting the
// held value itself changes nothing. An error is shared, not copied: the new chain gets its
// reference before the old one is released.
template <typename T>
class ComplexValueHolder final : public Construction::ComplexValue<T> {
 public:
  explicit ComplexValueHolder(const T& value) : value_(value) {}
  explicit ComplexValueHolder(T&& value) noexcept : value_(std::move(value)) {}

  const T& Get() const override { return value_; }
  void Set(const T& value) override {
    if (&value != &value_) value_ = value;
  }

 private:
  T value_;
};

}  // namespace Lyx
