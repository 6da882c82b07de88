// Adaptors that make a plain visitor class into the visitor interface of a layer.
//
// The plain class has one non-virtual Visit overload per value interface of the layer (a
// template may cover several); the adaptor forwards each virtual Visit to it.
//
//   struct Counter { template <typename V> void Visit(const V&) { ++seen; } int seen = 0; } counter;
//   Lyx::View::Detail::UnitVisitorAdaptor<Counter> reader(counter);
//   unit.Accept(reader);
#pragma once
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/detail/value_interface_list.h"
#include "enterprise/common/lyx/unit_visitor.h"
#include "enterprise/common/lyx/value_interfaces.h"

#define LYX_ADAPT_VISIT_CONST(type) \
  void Visit(const type& value) override { visitor_->Visit(value); }
#define LYX_ADAPT_VISIT(type) \
  void Visit(type& value) override { visitor_->Visit(value); }

namespace Lyx {
namespace View::Detail {

// Refers to `visitor` without owning it; the visitor must outlive the visit.
template <typename F>
class UnitVisitorAdaptor : public UnitReader {
 public:
  explicit UnitVisitorAdaptor(F& visitor) : visitor_(&visitor) {}
  LYX_FOR_EACH_VALUE_INTERFACE(LYX_ADAPT_VISIT_CONST)

 private:
  F* visitor_;
};

}  // namespace View::Detail

namespace Modification::Detail {

template <typename F>
class UnitVisitorAdaptor : public UnitWriter {
 public:
  explicit UnitVisitorAdaptor(F& visitor) : visitor_(&visitor) {}
  LYX_FOR_EACH_VALUE_INTERFACE(LYX_ADAPT_VISIT)

 private:
  F* visitor_;
};

}  // namespace Modification::Detail

namespace Construction::Detail {

template <typename F>
class UnitVisitorAdaptor : public UnitBuilder {
 public:
  explicit UnitVisitorAdaptor(F& visitor) : visitor_(&visitor) {}
  LYX_FOR_EACH_VALUE_INTERFACE(LYX_ADAPT_VISIT)

 private:
  F* visitor_;
};

}  // namespace Construction::Detail
}  // namespace Lyx

#undef LYX_ADAPT_VISIT_CONST
#undef LYX_ADAPT_VISIT
