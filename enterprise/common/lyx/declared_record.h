// Data classes declared by a table: each class adds a trait "Is" with its type name and its
// fields, every one at its default and marked "Nil", after the declaration of its base. A field
// may be a scalar, a nested record (a composite its class declares), a typed structure (the
// unit a function writes) and carry further traits.
//
//   class Job : public Lyx::DeclaredRecord<Job, Lyx::BaseObject> {
//    public:
//     using DeclaredRecord::DeclaredRecord;
//     static const Lyx::RecordDescription& Description();         // {&kJobName, kJobFields}
//     static const Lyx::Util::StaticInstance& DefaultHolder();    // over CreateRecordDefault<Job>
//   };
//   Lyx::RegisterType(kJobName, &Job::BuildSchema);
//
// LYX_DECLARED_RECORD_MEMBERS() in the class and LYX_DECLARED_RECORD_STATICS in its source
// say the same in two lines.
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
  kAnyUnit,    // a nil unit
  kArray,      // an empty array
  kGuidKey,    // a guid of 16 zero bytes, also marked "PrimaryKey"
  kWord,       // 0
  kDWord,      // 0
  kQWord,      // 0
  kSQWord,     // 0
  kDouble,     // 0.0
  kString,     // the empty text
  kGuid,       // 16 zero bytes
  kBlob,       // no bytes
  kBool,       // false
  kError,      // success
  kRecord,     // a composite holding what the field's `record` declares
  kStructure,  // the unit the field's `structure` makes
};

// A further trait of a field's unit: a string value, or nil when `text` is null.
struct FieldTrait {
  const StaticName* name;
  const Common::String* text = nullptr;
};

// Makes the default unit of a typed structure with `factory`; throws Common::Error.
using StructureDefault = std::unique_ptr<Construction::Unit> (*)(const Construction::UnitFactory& factory);

struct FieldDescription {
  const StaticName* name;
  FieldDefault value;
  // Traits besides "Nil", added in this order.
  const FieldTrait* traits = nullptr;
  size_t trait_count = 0;
  Util::UnitBuilderRef (*record)(Util::UnitBuilderRef) = nullptr;  // kRecord
  StructureDefault structure = nullptr;                             // kStructure
};

// One class's part of a declaration; the names outlive every use.
struct RecordDescription {
  const Common::String* type_name;
  const FieldDescription* fields;
  size_t field_count;
  // A second "Is" text written after the class's own, or null.
  const Common::String* also_is = nullptr;
};

// The description of a class with `fields`, and one of a class without fields of its own.
template <size_t N>
constexpr RecordDescription DescribeRecord(const Common::String& type_name, const FieldDescription (&fields)[N],
                                           const Common::String* also_is = nullptr) {
  return {&type_name, fields, N, also_is};
}
constexpr RecordDescription DescribeRecord(const Common::String& type_name) { return {&type_name, nullptr, 0}; }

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
  // No unit: every accessor throws 0xfa0001; the default handler. DefaultValue works.
  DeclaredRecord() noexcept { this->SetDefaultValueGetter(&DeclaredRecord::DefaultUnit); }
  // A new record made with `factory` (which must outlive it); a null handler is the default one.
  explicit DeclaredRecord(const Construction::UnitFactory& factory, ErrorHandler* handler = nullptr)
      : DeclaredRecord(MakeRecordData(&Self::BuildSchema, factory, handler)) {}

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

// The members a declared record class adds: its base's constructors, Description() and
// DefaultHolder().
#define LYX_DECLARED_RECORD_MEMBERS()                      \
  using DeclaredRecord::DeclaredRecord;                    \
  static const ::Lyx::RecordDescription& Description();    \
  static const ::Lyx::Util::StaticInstance& DefaultHolder()

// Defines Class::Description() and Class::DefaultHolder() over file-scope objects.
#define LYX_DECLARED_RECORD_STATICS(Class, description, holder)                     \
  const ::Lyx::RecordDescription& Class::Description() { return description; }     \
  const ::Lyx::Util::StaticInstance& Class::DefaultHolder() { return holder; }
