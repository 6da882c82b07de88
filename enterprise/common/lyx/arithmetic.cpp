// In-place arithmetic on numeric units.
#include "enterprise/common/lyx/arithmetic.h"

#include <cstdint>
#include <type_traits>

#include "core/common/error.h"
#include "core/common/localized_text.h"
#include "enterprise/common/lyx/binary_value_operation.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/value_interfaces.h"

namespace Lyx::Util {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x3cbe38896beb2a49ull;

// The refusal: thrown as a plain Common::Error, not as Lyx::ModuleError.
[[noreturn]] void ThrowNotApplicable() {
  throw ::Lyx::Detail::MakeObjectModelError(kErrorNotApplicable,
                                            Common::LookupLocalizedText(Common::Texts::kLyxArithmeticNotApplicable),
                                            COMMON_ERROR_LOCATION_AT(kFileConstant, "Apply", 39));
}

template <typename T>
inline constexpr bool kIsIntegerKind = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// The integer operations run on the unsigned type of the same width, so that signed values
// wrap in two's complement instead of overflowing.
template <typename T>
using Unsigned = std::make_unsigned_t<T>;

struct IncrementOperation {
  template <typename T>
  static T Combine(T a, T b) {
    if constexpr (std::is_floating_point_v<T>) {
      return a + b;
    } else {
      return static_cast<T>(static_cast<Unsigned<T>>(static_cast<Unsigned<T>>(a) + static_cast<Unsigned<T>>(b)));
    }
  }
};

struct DecrementOperation {
  template <typename T>
  static T Combine(T a, T b) {
    if constexpr (std::is_floating_point_v<T>) {
      return a - b;
    } else {
      return static_cast<T>(static_cast<Unsigned<T>>(static_cast<Unsigned<T>>(a) - static_cast<Unsigned<T>>(b)));
    }
  }
};

struct BitwiseAndOperation {
  template <typename T>
  static T Combine(T a, T b) {
    return static_cast<T>(static_cast<Unsigned<T>>(a) & static_cast<Unsigned<T>>(b));
  }
};

struct BitwiseOrOperation {
  template <typename T>
  static T Combine(T a, T b) {
    return static_cast<T>(static_cast<Unsigned<T>>(a) | static_cast<Unsigned<T>>(b));
  }
};

// Adding and subtracting: the eight integer kinds and double, each with its own kind.
template <typename Operation>
struct ArithmeticOperation {
  template <typename L, typename R>
  [[noreturn]] void Apply(L&, const R&) {
    ThrowNotApplicable();
  }
  template <typename T>
    requires(kIsIntegerKind<T> || std::is_same_v<T, double>)
  void Apply(Modification::ScalarValue<T>& target, const View::ScalarValue<T>& operand) {
    target.Set(Operation::Combine(target.Get(), operand.Get()));
  }
};

// Bitwise combinations: the eight integer kinds only, each with its own kind.
template <typename Operation>
struct BinaryArithmeticOperation {
  template <typename L, typename R>
  [[noreturn]] void Apply(L&, const R&) {
    ThrowNotApplicable();
  }
  template <typename T>
    requires kIsIntegerKind<T>
  void Apply(Modification::ScalarValue<T>& target, const View::ScalarValue<T>& operand) {
    target.Set(Operation::Combine(target.Get(), operand.Get()));
  }
};

template <typename Op>
void RunOperation(Modification::Unit& target, const View::Unit& operand) {
  Op operation;
  BinaryValueOperation::RunInPlace(operation, target, operand);
}

}  // namespace

void Increment(Modification::Unit& target, const View::Unit& operand) {
  RunOperation<ArithmeticOperation<IncrementOperation>>(target, operand);
}

void Decrement(Modification::Unit& target, const View::Unit& operand) {
  RunOperation<ArithmeticOperation<DecrementOperation>>(target, operand);
}

void BitwiseAnd(Modification::Unit& target, const View::Unit& operand) {
  RunOperation<BinaryArithmeticOperation<BitwiseAndOperation>>(target, operand);
}

void BitwiseOr(Modification::Unit& target, const View::Unit& operand) {
  RunOperation<BinaryArithmeticOperation<BitwiseOrOperation>>(target, operand);
}

}  // namespace Lyx::Util
