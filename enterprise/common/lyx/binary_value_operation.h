// One operation on two units, dispatched by the kinds of both values: the left unit is visited,
// then the right one, then the operation's Apply is called once with both typed values.
//
//   struct SameKind {
//     template <typename L, typename R> void Apply(const L&, const R&) { same = false; }
//     template <typename V> void Apply(const V&, const V&) { same = true; }
//     bool same = false;
//   } op;
//   Lyx::Util::BinaryValueOperation::Run(op, left, right);
#pragma once
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"

namespace Lyx::Util {

// The operation type `Op` offers Apply(left value, right value) for every pair of value types
// (one template may cover several pairs). The left values are the read-only value interfaces
// of the View layer, or those of the Modification layer when the left unit is changed in place;
// the right values are always read-only. Nothing is allocated or copied, and whatever Apply or
// a unit's Accept throws reaches the caller unchanged. When a unit visits no value, Apply is
// not called. Run reads both units; RunInPlace hands the left value for change.
struct BinaryValueOperation {
  // Calls the operation with the left value and the right value it is given.
  template <typename Op, typename L>
  class RightResolver {
   public:
    RightResolver(Op& operation, L& left) : operation_(operation), left_(left) {}
    template <typename R>
    void Visit(const R& right) {
      operation_.Apply(left_, right);
    }

   private:
    Op& operation_;
    L& left_;
  };

  // Fixes the left value's type, then visits the right unit.
  template <typename Op, typename RightUnit>
  class LeftResolver {
   public:
    LeftResolver(Op& operation, RightUnit& right) : operation_(operation), right_(right) {}
    template <typename L>
    void Visit(L& left) {
      RightResolver<Op, L> resolver(operation_, left);
      View::Detail::UnitVisitorAdaptor<RightResolver<Op, L>> reader(resolver);
      right_.Accept(reader);
    }

   private:
    Op& operation_;
    RightUnit& right_;
  };

  // Both units only read.
  template <typename Op>
  static void Run(Op& operation, const View::Unit& left, const View::Unit& right) {
    LeftResolver<Op, const View::Unit> resolver(operation, right);
    View::Detail::UnitVisitorAdaptor<LeftResolver<Op, const View::Unit>> reader(resolver);
    left.Accept(reader);
  }

  // The left unit's value handed for change in place (Modification value interfaces).
  template <typename Op>
  static void RunInPlace(Op& operation, Modification::Unit& left, const View::Unit& right) {
    LeftResolver<Op, const View::Unit> resolver(operation, right);
    Modification::Detail::UnitVisitorAdaptor<LeftResolver<Op, const View::Unit>> writer(resolver);
    left.Accept(writer);
  }
};

}  // namespace Lyx::Util
