#include "enterprise/common/lyx/declared_record.h"

#include <utility>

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
