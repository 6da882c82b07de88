// The records of write operations against the data-management store: a definition with the
// operation's "ID" (its key), and eleven kinds told apart by their "Is" traits only. The module
// fills only deletes by pattern, through the operation factory.
//
//   Zud::Operation::OperationFactory operations(factory);
//   std::shared_ptr<const Lyx::View::Unit> unit = operations.MakeDeleteByPattern(view);
//   registry.Register(*unit, handler);
//
// Every class is registered with the type registry at static initialisation.
#pragma once
#include <memory>
#include <set>

#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/declared_record.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/zud/view_spec.h"

namespace Zud::Operation {

// "ID": a guid, 16 zero bytes until set, marked "PrimaryKey".
class Definition : public Lyx::DeclaredRecord<Definition, Lyx::BaseObject> {
 public:
  using DeclaredRecord::DeclaredRecord;
  static const Lyx::RecordDescription& Description();
  static const Lyx::Util::StaticInstance& DefaultHolder();

  // Removes the "Nil" mark of "ID" and sets its value in place, its other traits kept; a
  // record without "ID" gets one, without traits.
  void SetID(const Common::Guid& id);
};

// The kinds; each is a Definition with the fields its comment names, unset ones nil (an empty
// array for "Operations") and marked "Nil".
#define ZUD_OPERATION_KIND(Name)                                          \
  class Name : public Lyx::DeclaredRecord<Name, Definition> {             \
   public:                                                                \
    using DeclaredRecord::DeclaredRecord;                                 \
    static const Lyx::RecordDescription& Description();                   \
    static const Lyx::Util::StaticInstance& DefaultHolder();              \
  }
ZUD_OPERATION_KIND(CreateObject);         // "Object"
ZUD_OPERATION_KIND(UpdateObject);         // "Key", "Patch"
ZUD_OPERATION_KIND(DeleteObject);         // "Key"
ZUD_OPERATION_KIND(UpdateByPattern);      // "Pattern", "Patch"
ZUD_OPERATION_KIND(StoreOrUpdate);        // "Object"
ZUD_OPERATION_KIND(StoreOrConsolidate);   // "Object"
ZUD_OPERATION_KIND(CreateIfNotExist);     // "Object"
ZUD_OPERATION_KIND(ConsolidateIfExists);  // "Object"
ZUD_OPERATION_KIND(BatchOperation);       // "Operations"
#undef ZUD_OPERATION_KIND

// "Pattern", "Options".
class DeleteByPattern : public Lyx::DeclaredRecord<DeleteByPattern, Definition> {
 public:
  using DeclaredRecord::DeclaredRecord;
  static const Lyx::RecordDescription& Description();
  static const Lyx::Util::StaticInstance& DefaultHolder();

  // Remove the field's "Nil" mark, then make it a deep copy of `unit` (null: an empty
  // composite) keeping the old unit's other traits (SetObjectProperty).
  void SetPattern(const std::shared_ptr<const Lyx::View::Unit>& unit);
  void SetOptions(const std::shared_ptr<const Lyx::View::Unit>& unit);
};

// Makes the operation units the module sends; the factory is borrowed.
class OperationFactory {
 public:
  explicit OperationFactory(const Lyx::Construction::UnitFactory& factory) : factory_(&factory) {}

  // A delete-by-pattern unit for `view`: its pattern and options (when it has them), a new
  // random "ID", and one trait "Type" for each distinct "Is" text of the pattern, in order.
  std::shared_ptr<const Lyx::View::Unit> MakeDeleteByPattern(const ViewSpec& view) const;

 private:
  const Lyx::Construction::UnitFactory* factory_;
};

namespace Impl {

// Collects the texts of the traits it sees ("" for a value that is not a string).
class ExtractIsValues final : private Lyx::ItemProcessor<const Lyx::View::Trait> {
 public:
  explicit ExtractIsValues(std::set<Common::String>& values) : values_(&values) {}
  // Every trait "Is" of `unit`.
  void Collect(const Lyx::View::Unit& unit);

 private:
  bool Process(const Lyx::View::Trait& trait) override;

  std::set<Common::String>* values_;
};

}  // namespace Impl
}  // namespace Zud::Operation
