// Data classes declared by a table: each class adds a trait "Is" with its type name and its
// fields, every one at its default and marked "Nil", after the declaration of its base.
//
//   class Job : public Lyx::DeclaredRecord<Job, Lyx::BaseObject> {
//    public:
//     using DeclaredRecord::DeclaredRecord;
//     static const Lyx::RecordDescription& Description();         // {&kJobName, kJobFields}
//     static const Lyx::Util::StaticInstance& DefaultHolder();    // over CreateRecordDefault<Job>
//   };
//   Lyx::RegisterType(kJobName, &Job::BuildSchema);
//
// Records are not safe for concurrent use; DefaultValue may be called from any thread.
#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>

#include "core/common/string.h"
#include "enterprise/common/lyx/error_handler.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/static_instance.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_builder_ref.h"

namespace Lyx {

// What an unset field holds.
enum class FieldDefault {
  kAnyUnit,  // a nil unit
  kArray,    // an empty array
  kGuidKey,  // a guid of 16 zero bytes, also marked "PrimaryKey"
  kGuid,     // a guid of 16 zero bytes
  kString,   // an empty text
  kDWord,    // 0
  kSQWord,   // 0
  kBool,     // false
  kError,    // the empty error
  kObject,   // the composite that `nested` declares
  kRecord,   // the unit that `make_default` makes
};

// A trait that a field's unit carries besides "Nil": a text value, or nil when `text` is null.
struct ExtraTrait {
  const StaticName* name;
  const Common::String* text;
};

struct FieldDescription {
  const StaticName* name;
  FieldDefault value;
  // kObject: the nested class's declaration.
  Util::UnitBuilderRef (*nested)(Util::UnitBuilderRef) = nullptr;
  // kRecord: the unit form of a default value, made with the factory given.
  std::unique_ptr<Construction::Unit> (*make_default)(const Construction::UnitFactory&) = nullptr;
  // Written after "Nil", in order.
  const ExtraTrait* traits = nullptr;
  size_t trait_count = 0;
};

// One class's part of a declaration; the names outlive every use.
struct RecordDescription {
  const Common::String* type_name;
  const FieldDescription* fields;
  size_t field_count;
};

// Writes `description`'s part into the open composite of `handle` and returns the handle.
Util::UnitBuilderRef DeclareRecordPart(Util::UnitBuilderRef handle, const RecordDescription& description);
// A new record's data: a composite holding what `build` declares, made with `factory`.
PlainObjectData MakeRecordData(Util::UnitBuilderRef (*build)(Util::UnitBuilderRef),
                               const Construction::UnitFactory& factory, ErrorHandler* handler);

// The default unit of `Record`: a copy of a new record's unit made with the default factory.
template <typename Record>
void CreateRecordDefault(std::unique_ptr<Construction::Unit>& unit) {
  const Record record(GetDefaultUnitFactory(), nullptr);
  unit = record.Copy();
}

// `Self` gives Description() and DefaultHolder(); `Base` is Lyx::BaseObject or another
// declared record.
template <typename Self, typename Base>
class DeclaredRecord : public Base {
 public:
  // A new record made with `factory` (which must outlive it); a null handler is the default one.
  explicit DeclaredRecord(const Construction::UnitFactory& factory, ErrorHandler* handler = nullptr)
      : DeclaredRecord(MakeRecordData(&Self::BuildSchema, factory, handler)) {}

  // No root, branch or factory: every field accessor throws 0xfa0001. DefaultValue works.
  DeclaredRecord() noexcept { this->SetDefaultValueGetter(&DeclaredRecord::DefaultUnit); }

  // The class's default unit, made on first use; never null.
  const Construction::Unit* DefaultValue() const override { return DefaultUnit(); }

  // The base's declaration, then this class's part.
  static Util::UnitBuilderRef BuildSchema(Util::UnitBuilderRef handle) {
    if constexpr (std::is_same_v<Base, BaseObject>) {
      return DeclareRecordPart(handle, Self::Description());
    } else {
      return DeclareRecordPart(Base::BuildSchema(handle), Self::Description());
    }
  }
  // Shares `data`'s root, the unit not examined; the base's getter is installed first, then
  // this class's.
  explicit DeclaredRecord(const PlainObjectData& data) noexcept : Base(data) {
    this->SetDefaultValueGetter(&DeclaredRecord::DefaultUnit);
  }

  static const Construction::Unit* DefaultUnit() { return Self::DefaultHolder().Get(); }
};

}  // namespace Lyx
