// The in-memory unit: each Accept reaches the Visit of the holder's kind in its layer, and
// deleting a unit deletes its traits before its value.
#include "enterprise/common/lyx/object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/null_visitor.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/lyx/value_holder.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace Lyx {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers

// Records the kind of every Visit of one layer.
struct KindLog {
  template <typename V>
  void Visit(V& value) {
    Util::GetValueTypeIndexVisitor kind;
    kind.Visit(value);
    kinds.push_back(kind.GetIndex());
  }
  std::vector<uint32_t> kinds;
};

TEST(Object, EveryLayerReachesTheVisitOfItsKind) {
  for (uint32_t kind = 0; kind < 17; ++kind) {
    SCOPED_TRACE(kind);
    const UnitPtr unit = UnitOfKind(kind);
    KindLog view;
    KindLog modification;
    KindLog construction;
    View::Detail::UnitVisitorAdaptor<KindLog> reader(view);
    Modification::Detail::UnitVisitorAdaptor<KindLog> writer(modification);
    Construction::Detail::UnitVisitorAdaptor<KindLog> builder(construction);
    std::as_const(*unit).Accept(reader);
    static_cast<Modification::Unit&>(*unit).Accept(writer);
    unit->Accept(builder);
    EXPECT_EQ(view.kinds, std::vector<uint32_t>{kind});
    EXPECT_EQ(modification.kinds, std::vector<uint32_t>{kind});
    EXPECT_EQ(construction.kinds, std::vector<uint32_t>{kind});
  }
}

TEST(Object, ChangesThroughTheModificationLayerStay) {
  Object<ScalarValueHolder<unsigned int>> unit(5u);
  struct Bump : Modification::NullVisitor {
    using NullVisitor::Visit;
    void Visit(Modification::ScalarValue<unsigned int>& v) override { v.Set(v.Get() + 1); }
  } bump;
  unit.Accept(bump);
  EXPECT_EQ(unit.GetValue().Get(), 6u);
  EXPECT_EQ(DWordOf(unit), 6);
}

TEST(Object, TheTraitsOfBothLayersAreOneCollection) {
  Object<NilValueHolder> unit;
  EXPECT_FALSE(HasTraitsOf(unit));
  unit.GetTraits().Add(Factory().CreateTrait("X", Nil()));
  EXPECT_TRUE(HasTraitsOf(std::as_const(unit)));
  EXPECT_EQ(&std::as_const(unit).GetTraits(), &static_cast<const View::Traits&>(unit.GetTraits()));
}

// Logs its deletion under its name.
class LoggedUnit final : public Construction::Unit {
 public:
  LoggedUnit(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  ~LoggedUnit() override { log_.push_back(name_); }
  void Accept(View::UnitReader& reader) const override { reader.Visit(value_); }
  const View::Traits& GetTraits() const override { return traits_; }
  void Accept(Modification::UnitWriter& writer) override { writer.Visit(value_); }
  void Accept(Construction::UnitBuilder& builder) override { builder.Visit(value_); }
  Construction::Traits& GetTraits() override { return traits_; }

 private:
  std::string name_;
  std::vector<std::string>& log_;
  NilValueHolder value_;
  TraitsHolder traits_;
};

TEST(Object, DeletesItsTraitsBeforeItsValue) {
  std::vector<std::string> log;
  {
    auto unit = std::make_unique<Object<CompositeValueHolder>>();
    unit->GetValue().Set(Factory().CreateProperty("b", std::make_unique<LoggedUnit>("property b", log)));
    unit->GetValue().Set(Factory().CreateProperty("a", std::make_unique<LoggedUnit>("property a", log)));
    unit->GetTraits().Add(Factory().CreateTrait("T", std::make_unique<LoggedUnit>("trait", log)));
  }
  EXPECT_EQ(log, (std::vector<std::string>{"trait", "property a", "property b"}));
}

}  // namespace
}  // namespace Lyx
