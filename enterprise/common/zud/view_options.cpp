#include "enterprise/common/zud/view_options.h"

#include <utility>

#include "core/common/guid.h"
#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/assign.h"
#include "enterprise/common/lyx/copy_utilities.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/last_property.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/lyx/value_interfaces.h"
#include "enterprise/common/zud/get_object_key.h"

namespace Zud {
namespace {

const Lyx::StaticName kFullObjectNotifications("FullObjectNotifications");
const Lyx::StaticName kSortingOptions("SortingOptions");
const Lyx::StaticName kAscending("Ascending ");
const Lyx::StaticName kTimeStamp("ZudTimeStamp");
const Lyx::StaticName kLimitOptions("LimitOptions");
const Lyx::StaticName kCounter("Counter");
const Lyx::StaticName kCounterObjectTemplate("CounterObjectTemplate");
const Lyx::StaticName kCounterValue("CounterValue");
const Lyx::StaticName kObjectId("ObjectID");
const Lyx::StaticName kPrimaryKey("PrimaryKey");
const Lyx::StaticName kForeignKey("ForeignKey");
const Lyx::StaticName kId("ID");

// Kind indexes of the containers.
constexpr uint32_t kArrayKind = 15;
constexpr uint32_t kCompositeKind = 16;

template <typename Change>
ViewSpec WithChangedOptions(const ViewSpec& view, const Lyx::Construction::UnitFactory& factory, Change change) {
  std::unique_ptr<Lyx::Construction::Unit> options = Lyx::Util::CopyComposite(view.options.get(), factory);
  change(*options);
  return ViewSpec(view, std::shared_ptr<const Lyx::View::Unit>(std::move(options)));
}

std::unique_ptr<Lyx::Construction::Unit> MakeDefault(const Lyx::StaticName& name,
                                                     const Lyx::Construction::UnitFactory& factory) {
  if (name == kFullObjectNotifications) return factory.CreateBoolean(false);
  if (name == kSortingOptions) return factory.CreateArray();
  if (name == kLimitOptions) return factory.CreateDWord(0);
  if (name == kCounter) return factory.CreateComposite();
  return factory.CreateNil();
}

struct DWordReader {
  void Visit(const Lyx::View::ScalarValue<unsigned int>& value) { found = value.Get(); }
  template <typename V>
  void Visit(const V&) {}
  uint32_t found = 0;
};

}  // namespace

ViewSpec SetFullObjectNotifications(const ViewSpec& view, const Lyx::Construction::UnitFactory& factory) {
  return WithChangedOptions(view, factory, [&](auto& options) { SetFullObjectNotificationsOption(options, factory); });
}

ViewSpec SortByTimeStamp(const ViewSpec& view, const Lyx::Construction::UnitFactory& factory) {
  return WithChangedOptions(view, factory, [&](auto& options) { MakeTimeStampSortedOptions(options, factory); });
}

ViewSpec SetLimit(const ViewSpec& view, uint32_t limit, const Lyx::Construction::UnitFactory& factory) {
  return WithChangedOptions(view, factory, [&](auto& options) { SetLimitOption(options, limit, factory); });
}

ViewSpec SetIdCounter(const ViewSpec& view, const Lyx::Construction::UnitFactory& factory) {
  return WithChangedOptions(view, factory, [&](auto& options) { AddIdCounterOption(options, factory); });
}

Lyx::Construction::Unit& GetOrAddOption(Lyx::Construction::Unit& options, const Lyx::StaticName& name,
                                        const Lyx::Construction::UnitFactory& factory) {
  if (Lyx::Construction::Property* found = Lyx::Util::FindProperty(options, name)) return found->GetValue();
  Lyx::Util::AddProperty(options, name, MakeDefault(name, factory), factory);
  return Lyx::Util::GetProperty(options, name).GetValue();
}

void SetFullObjectNotificationsOption(Lyx::Construction::Unit& options, const Lyx::Construction::UnitFactory& factory) {
  Lyx::Util::Assign(GetOrAddOption(options, kFullObjectNotifications, factory), *factory.CreateBoolean(true), factory);
}

void SetLimitOption(Lyx::Construction::Unit& options, uint32_t limit, const Lyx::Construction::UnitFactory& factory) {
  Lyx::Util::Assign(GetOrAddOption(options, kLimitOptions, factory), *factory.CreateDWord(limit), factory);
}

Lyx::Construction::Unit& GetSortingOptions(Lyx::Construction::Unit& options,
                                           const Lyx::Construction::UnitFactory& factory) {
  return GetOrAddOption(options, kSortingOptions, factory);
}

void AddSortingField(Lyx::Construction::Unit& options, const Lyx::View::Unit& field, const Lyx::StaticName& trait_name,
                     const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> copy = Lyx::Util::Copy(field, factory);
  Lyx::Construction::Unit& leaf = *Lyx::FindLastProperty(*copy);
  const uint32_t kind = Lyx::Util::GetValueTypeIndex(leaf);
  if (kind == kArrayKind || kind == kCompositeKind) return;
  Lyx::Util::AddFlagTrait(leaf, trait_name, factory);
  Lyx::GetArrayValue(GetSortingOptions(options, factory)).PushBack(std::move(copy));
}

void AddAscendingSortingField(Lyx::Construction::Unit& options, const Lyx::View::Unit& field,
                              const Lyx::Construction::UnitFactory& factory) {
  AddSortingField(options, field, kAscending, factory);
}

void AddCounterOption(Lyx::Construction::Unit& options, const Lyx::View::Unit& counter_template,
                      const Lyx::Construction::UnitFactory& factory) {
  [[maybe_unused]] const Lyx::View::Unit& key = GetObjectKey(counter_template);  // throws without one
  std::unique_ptr<Lyx::Construction::Unit> copy = Lyx::Util::Copy(counter_template, factory);
  Lyx::Util::AddProperty(GetOrAddOption(options, kCounter, factory), kCounterObjectTemplate, std::move(copy), factory);
}

void AddIdCounterOption(Lyx::Construction::Unit& options, const Lyx::Construction::UnitFactory& factory) {
  Common::Guid id;
  id.Generate(Common::GuidKind::kRandom);
  std::unique_ptr<Lyx::Construction::Unit> counter_template = factory.CreateComposite();
  Lyx::Util::AddProperty(*counter_template, kId, factory.CreateGuid(id), factory);
  Lyx::Util::AddFlagTraitToProperty(*counter_template, kId, kPrimaryKey, factory);
  AddCounterOption(options, *counter_template, factory);
}

std::unique_ptr<Lyx::Construction::Unit> MakeTimeStampField(const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> field = factory.CreateComposite();
  Lyx::Util::AddProperty(*field, kTimeStamp, factory.CreateSQWord(0), factory);
  return field;
}

void MakeTimeStampSortedOptions(Lyx::Construction::Unit& options, const Lyx::Construction::UnitFactory& factory) {
  AddAscendingSortingField(options, *MakeTimeStampField(factory), factory);
}

uint32_t GetCounterValue(const Lyx::View::Unit& object) {
  const Lyx::View::Property* property = Lyx::Util::FindProperty(object, kCounterValue);
  if (property == nullptr) return 0;
  DWordReader reader;
  Lyx::View::Detail::UnitVisitorAdaptor<DWordReader> adaptor(reader);
  property->GetValue().Accept(adaptor);
  return reader.found;
}

std::unique_ptr<Lyx::Construction::Unit> MakeKeyPattern(const Lyx::View::Unit& key,
                                                        const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> pattern = Lyx::Util::Copy(key, factory);
  MarkKeyPattern(*pattern, factory);
  return pattern;
}

void MarkKeyPattern(Lyx::Construction::Unit& key, const Lyx::Construction::UnitFactory& factory) {
  if (!Lyx::Util::HasTrait(key, kPrimaryKey) && !Lyx::Util::HasTrait(key, kForeignKey)) {
    Lyx::Util::AddFlagTrait(key, kPrimaryKey, factory);
  }
  AddObjectIdTrait(key, factory);
}

void AddObjectIdTrait(Lyx::Construction::Unit& key, const Lyx::Construction::UnitFactory& factory) {
  Lyx::Util::AddFlagTrait(key, kObjectId, factory);
}

}  // namespace Zud
