#include "enterprise/common/lyx/declared_record.h"

#include <utility>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/static_name.h"

namespace Lyx {
namespace {

// Opens the field's value (a composite or an array stays open) and returns the handle on it.
Util::UnitBuilderRef DeclareValue(Util::UnitBuilderRef handle, const FieldDescription& field,
                                  const StaticName& primary_key) {
  switch (field.value) {
    case FieldDefault::kAnyUnit: {
      const std::unique_ptr<Construction::Unit> value = handle.GetUnitFactory().CreateNil();
      return handle.Append(*value);
    }
    case FieldDefault::kArray:
      return handle.BeginArray();
    case FieldDefault::kGuidKey:
      return handle.Guid(Common::Guid()).Trait(primary_key).Nil().End();
    case FieldDefault::kWord:
      return handle.Word(0);
    case FieldDefault::kDWord:
      return handle.DWord(0);
    case FieldDefault::kQWord:
      return handle.QWord(0);
    case FieldDefault::kSQWord:
      return handle.SQWord(0);
    case FieldDefault::kDouble:
      return handle.Double(0.0);
    case FieldDefault::kString:
      return handle.String();
    case FieldDefault::kGuid:
      return handle.Guid(Common::Guid());
    case FieldDefault::kBlob:
      return handle.Blob(ByteArray());
    case FieldDefault::kBool:
      return handle.Bool(false);
    case FieldDefault::kError:
      return handle.Error(Common::Success);
    case FieldDefault::kRecord:
      return field.record(handle.BeginComposite());
    case FieldDefault::kStructure: {
      const std::unique_ptr<Construction::Unit> value = field.structure(handle.GetUnitFactory());
      return handle.Append(*value);
    }
  }
  return handle;
}

}  // namespace

Util::UnitBuilderRef DeclareRecordPart(Util::UnitBuilderRef handle, const RecordDescription& description) {
  const StaticName is("Is");
  const StaticName nil("Nil");
  const StaticName primary_key("PrimaryKey");
  handle = handle.Trait(is).String(*description.type_name).End();
  if (description.also_is != nullptr) handle = handle.Trait(is).String(*description.also_is).End();
  for (size_t i = 0; i < description.field_count; ++i) {
    const FieldDescription& field = description.fields[i];
    handle = DeclareValue(handle.Property(*field.name), field, primary_key);
    for (size_t t = 0; t < field.trait_count; ++t) {
      const FieldTrait& trait = field.traits[t];
      handle = handle.Trait(*trait.name);
      handle = trait.text != nullptr ? handle.String(*trait.text) : handle.Nil();
      handle = handle.End();
    }
    handle = handle.Trait(nil).Nil().End().End();
  }
  return handle;
}

PlainObjectData MakeRecordData(Util::UnitBuilderRef (*build)(Util::UnitBuilderRef),
                               const Construction::UnitFactory& factory, ErrorHandler* handler) {
  std::unique_ptr<Construction::Unit> unit = build(Util::MakeUnitBuilder(factory).BeginComposite()).End().Result();
  return PlainObjectData(std::move(unit), factory, handler);
}

}  // namespace Lyx
