#include "enterprise/common/lyx/declared_record.h"

#include <utility>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/static_name.h"

namespace Lyx {

Util::UnitBuilderRef DeclareRecordPart(Util::UnitBuilderRef handle, const RecordDescription& description) {
  const StaticName is("Is");
  const StaticName nil("Nil");
  const StaticName primary_key("PrimaryKey");
  handle = handle.Trait(is).String(*description.type_name).End();
  for (size_t i = 0; i < description.field_count; ++i) {
    const FieldDescription& field = description.fields[i];
    handle = handle.Property(*field.name);
    switch (field.value) {
      case FieldDefault::kAnyUnit: {
        const std::unique_ptr<Construction::Unit> value = handle.GetUnitFactory().CreateNil();
        handle = handle.Append(*value);
        break;
      }
      case FieldDefault::kArray:
        handle = handle.BeginArray();
        break;
      case FieldDefault::kGuidKey:
        handle = handle.Guid(Common::Guid()).Trait(primary_key).Nil().End();
        break;
      case FieldDefault::kGuid:
        handle = handle.Guid(Common::Guid());
        break;
      case FieldDefault::kString:
        handle = handle.String(Common::String());
        break;
      case FieldDefault::kDWord:
        handle = handle.DWord(0);
        break;
      case FieldDefault::kSQWord:
        handle = handle.SQWord(0);
        break;
      case FieldDefault::kBool:
        handle = handle.Bool(false);
        break;
      case FieldDefault::kError:
        handle = handle.Error(Common::Success);
        break;
      case FieldDefault::kObject:
        handle = field.nested(handle.BeginComposite());
        break;
      case FieldDefault::kRecord: {
        const std::unique_ptr<Construction::Unit> value = field.make_default(handle.GetUnitFactory());
        handle = handle.Append(*value);
        break;
      }
    }
    handle = handle.Trait(nil).Nil().End();
    for (size_t t = 0; t < field.trait_count; ++t) {
      const ExtraTrait& trait = field.traits[t];
      handle = handle.Trait(*trait.name);
      handle = trait.text == nullptr ? handle.Nil() : handle.String(*trait.text);
      handle = handle.End();
    }
    handle = handle.End();
  }
  return handle;
}

PlainObjectData MakeRecordData(Util::UnitBuilderRef (*build)(Util::UnitBuilderRef),
                               const Construction::UnitFactory& factory, ErrorHandler* handler) {
  std::unique_ptr<Construction::Unit> unit = build(Util::MakeUnitBuilder(factory).BeginComposite()).End().Result();
  return PlainObjectData(std::move(unit), factory, handler);
}

}  // namespace Lyx
