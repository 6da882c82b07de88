#include "enterprise/common/zud/write_operations.h"

#include <utility>

#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/lyx/value_setter.h"

namespace Zud::Operation {
namespace {

using Lyx::FieldDefault;
using Lyx::FieldDescription;

// Class by class: the type name, the field names, the description and the default holder.
#define ZUD_OPERATION_NAME(Class) const Common::String k##Class##Name = Lyx::MakeTypeName("Zud::Operation::" #Class)
#define ZUD_OPERATION_TABLE(Class, ...)                                                              \
  const FieldDescription k##Class##Fields[] = {__VA_ARGS__};                                         \
  const Lyx::RecordDescription k##Class##Description{&k##Class##Name, k##Class##Fields,               \
                                                    sizeof(k##Class##Fields) / sizeof(FieldDescription)}; \
  constinit Lyx::Util::StaticInstance k##Class##Default(&Lyx::CreateRecordDefault<Class>)

ZUD_OPERATION_NAME(Definition);
const Lyx::StaticName kDefinitionID("ID");
ZUD_OPERATION_TABLE(Definition, {&kDefinitionID, FieldDefault::kGuidKey});

ZUD_OPERATION_NAME(CreateObject);
const Lyx::StaticName kCreateObjectObject("Object");
ZUD_OPERATION_TABLE(CreateObject, {&kCreateObjectObject, FieldDefault::kAnyUnit});

ZUD_OPERATION_NAME(UpdateObject);
const Lyx::StaticName kUpdateObjectKey("Key");
const Lyx::StaticName kUpdateObjectPatch("Patch");
ZUD_OPERATION_TABLE(UpdateObject, {&kUpdateObjectKey, FieldDefault::kAnyUnit},
                    {&kUpdateObjectPatch, FieldDefault::kAnyUnit});

ZUD_OPERATION_NAME(DeleteObject);
const Lyx::StaticName kDeleteObjectKey("Key");
ZUD_OPERATION_TABLE(DeleteObject, {&kDeleteObjectKey, FieldDefault::kAnyUnit});

ZUD_OPERATION_NAME(UpdateByPattern);
const Lyx::StaticName kUpdateByPatternPattern("Pattern");
const Lyx::StaticName kUpdateByPatternPatch("Patch");
ZUD_OPERATION_TABLE(UpdateByPattern, {&kUpdateByPatternPattern, FieldDefault::kAnyUnit},
                    {&kUpdateByPatternPatch, FieldDefault::kAnyUnit});

ZUD_OPERATION_NAME(DeleteByPattern);
const Lyx::StaticName kDeleteByPatternPattern("Pattern");
const Lyx::StaticName kDeleteByPatternOptions("Options");
ZUD_OPERATION_TABLE(DeleteByPattern, {&kDeleteByPatternPattern, FieldDefault::kAnyUnit},
                    {&kDeleteByPatternOptions, FieldDefault::kAnyUnit});

ZUD_OPERATION_NAME(StoreOrUpdate);
const Lyx::StaticName kStoreOrUpdateObject("Object");
ZUD_OPERATION_TABLE(StoreOrUpdate, {&kStoreOrUpdateObject, FieldDefault::kAnyUnit});

ZUD_OPERATION_NAME(StoreOrConsolidate);
const Lyx::StaticName kStoreOrConsolidateObject("Object");
ZUD_OPERATION_TABLE(StoreOrConsolidate, {&kStoreOrConsolidateObject, FieldDefault::kAnyUnit});

ZUD_OPERATION_NAME(CreateIfNotExist);
const Lyx::StaticName kCreateIfNotExistObject("Object");
ZUD_OPERATION_TABLE(CreateIfNotExist, {&kCreateIfNotExistObject, FieldDefault::kAnyUnit});

ZUD_OPERATION_NAME(ConsolidateIfExists);
const Lyx::StaticName kConsolidateIfExistsObject("Object");
ZUD_OPERATION_TABLE(ConsolidateIfExists, {&kConsolidateIfExistsObject, FieldDefault::kAnyUnit});

ZUD_OPERATION_NAME(BatchOperation);
const Lyx::StaticName kBatchOperationOperations("Operations");
ZUD_OPERATION_TABLE(BatchOperation, {&kBatchOperationOperations, FieldDefault::kArray});

#undef ZUD_OPERATION_TABLE
#undef ZUD_OPERATION_NAME

const bool kRegistered = [] {
  Lyx::RegisterType(kDefinitionName, &Definition::BuildSchema);
  Lyx::RegisterType(kCreateObjectName, &CreateObject::BuildSchema);
  Lyx::RegisterType(kUpdateObjectName, &UpdateObject::BuildSchema);
  Lyx::RegisterType(kDeleteObjectName, &DeleteObject::BuildSchema);
  Lyx::RegisterType(kUpdateByPatternName, &UpdateByPattern::BuildSchema);
  Lyx::RegisterType(kDeleteByPatternName, &DeleteByPattern::BuildSchema);
  Lyx::RegisterType(kStoreOrUpdateName, &StoreOrUpdate::BuildSchema);
  Lyx::RegisterType(kStoreOrConsolidateName, &StoreOrConsolidate::BuildSchema);
  Lyx::RegisterType(kCreateIfNotExistName, &CreateIfNotExist::BuildSchema);
  Lyx::RegisterType(kConsolidateIfExistsName, &ConsolidateIfExists::BuildSchema);
  Lyx::RegisterType(kBatchOperationName, &BatchOperation::BuildSchema);
  return true;
}();

void SetUnitField(Lyx::Construction::Unit& branch, const Lyx::StaticName& name,
                  const std::shared_ptr<const Lyx::View::Unit>& unit, const Lyx::Construction::UnitFactory& factory) {
  Lyx::UnmarkNil(branch, name);
  Lyx::SetObjectProperty(unit, branch, name, factory);
}

}  // namespace

#define ZUD_OPERATION_STATICS(Name)                                                                 \
  const Lyx::RecordDescription& Name::Description() { return k##Name##Description; }                \
  const Lyx::Util::StaticInstance& Name::DefaultHolder() { return k##Name##Default; }
ZUD_OPERATION_STATICS(Definition)
ZUD_OPERATION_STATICS(CreateObject)
ZUD_OPERATION_STATICS(UpdateObject)
ZUD_OPERATION_STATICS(DeleteObject)
ZUD_OPERATION_STATICS(UpdateByPattern)
ZUD_OPERATION_STATICS(DeleteByPattern)
ZUD_OPERATION_STATICS(StoreOrUpdate)
ZUD_OPERATION_STATICS(StoreOrConsolidate)
ZUD_OPERATION_STATICS(CreateIfNotExist)
ZUD_OPERATION_STATICS(ConsolidateIfExists)
ZUD_OPERATION_STATICS(BatchOperation)
#undef ZUD_OPERATION_STATICS

void Definition::SetID(const Common::Guid& id) {
  Lyx::Construction::Unit& branch = Branch();
  Lyx::UnmarkNil(branch, kDefinitionID);
  if (Lyx::Construction::Property* property = Lyx::Util::FindProperty(branch, kDefinitionID)) {
    Lyx::Util::SetValue(property->GetValue(), id);
    return;
  }
  const Lyx::Construction::UnitFactory& factory = Factory();
  Lyx::Util::AddProperty(branch, kDefinitionID, factory.CreateGuid(id), factory);
}

void DeleteByPattern::SetPattern(const std::shared_ptr<const Lyx::View::Unit>& unit) {
  SetUnitField(Branch(), kDeleteByPatternPattern, unit, Factory());
}

void DeleteByPattern::SetOptions(const std::shared_ptr<const Lyx::View::Unit>& unit) {
  SetUnitField(Branch(), kDeleteByPatternOptions, unit, Factory());
}

std::shared_ptr<const Lyx::View::Unit> OperationFactory::MakeDeleteByPattern(const ViewSpec& view) const {
  std::unique_ptr<Lyx::Construction::Unit> unit;
  {
    DeleteByPattern operation(*factory_, nullptr);
    operation.SetPattern(view.pattern);
    if (view.options) operation.SetOptions(view.options);
    Common::Guid id;
    id.Generate(Common::GuidKind::kRandom);
    operation.SetID(id);
    unit = operation.Copy();
  }
  std::set<Common::String> types;
  if (view.pattern) Impl::ExtractIsValues(types).Collect(*view.pattern);
  const Lyx::StaticName type("Type");
  for (const Common::String& name : types) Lyx::Util::AddTrait(*unit, type, factory_->CreateString(name), *factory_);
  return std::shared_ptr<const Lyx::View::Unit>(std::move(unit));
}

namespace Impl {

void ExtractIsValues::Collect(const Lyx::View::Unit& unit) { unit.GetTraits().ForEachNamed("Is", *this); }

bool ExtractIsValues::Process(const Lyx::View::Trait& trait) {
  static const Common::String kEmpty;
  values_->insert(*Lyx::Util::GetValueOr<Common::String>(trait.GetValue(), &kEmpty));
  return false;
}

}  // namespace Impl
}  // namespace Zud::Operation
