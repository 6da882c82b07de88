// The argument of the message formatter: a value of exactly one of seven kinds.
//
//   TextFormat::Argument arguments[] = {TextFormat::Argument(uint64_t{3}), TextFormat::Argument(u"files")};
//   formatter->Format(u"Found {0} {1}", arguments, 2);
#pragma once
#include <cstdint>
#include <utility>
#include <variant>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/string.h"
#include "core/common/time/datetime.h"

namespace TextFormat {

// The kind index every subformat dispatches on; the values are fixed.
enum class ArgumentKind : uint32_t {
  kDouble = 0,
  kSigned = 1,
  kUnsigned = 2,
  kText = 3,
  kDateTime = 4,
  kError = 5,
  kGuid = 6,
};

// Copies share an error's chain; no operation but the text copy allocates.
class Argument {
 public:
  explicit Argument(double value) : value_(std::in_place_index<0>, value) {}
  explicit Argument(int64_t value) : value_(std::in_place_index<1>, value) {}
  explicit Argument(uint64_t value) : value_(std::in_place_index<2>, value) {}
  explicit Argument(Common::String value) : value_(std::in_place_index<3>, std::move(value)) {}
  explicit Argument(const char16_t* value) : value_(std::in_place_index<3>, value) {}
  explicit Argument(const Common::DateTime& value) : value_(std::in_place_index<4>, value) {}
  explicit Argument(Common::Error value) : value_(std::in_place_index<5>, ErrorValue{std::move(value)}) {}
  explicit Argument(const Common::Guid& value) : value_(std::in_place_index<6>, value) {}

  ArgumentKind Kind() const { return static_cast<ArgumentKind>(value_.index()); }

  // The value of the argument's own kind; asking for another kind throws std::bad_variant_access.
  double GetDouble() const { return std::get<0>(value_); }
  int64_t GetSigned() const { return std::get<1>(value_); }
  uint64_t GetUnsigned() const { return std::get<2>(value_); }
  const Common::String& GetText() const { return std::get<3>(value_); }
  const Common::DateTime& GetDateTime() const { return std::get<4>(value_); }
  const Common::Error& GetError() const { return std::get<5>(value_).error; }
  const Common::Guid& GetGuid() const { return std::get<6>(value_); }

 private:
  // The error as a member: it has virtual functions but no virtual destructor, so the variant
  // must not destroy it in place.
  struct ErrorValue final {
    Common::Error error;
  };

  std::variant<double, int64_t, uint64_t, Common::String, Common::DateTime, ErrorValue, Common::Guid> value_;
};

}  // namespace TextFormat
