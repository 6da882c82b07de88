// Lists of texts and of data objects as units of the object model.
#include "enterprise/common/lyx/serialize/list_unit.h"

#include <string>
#include <utility>
#include <vector>

#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/lyx_deserializer.h"
#include "enterprise/common/lyx/serialize/serialization_names.h"
#include "enterprise/common/lyx/sieve_traits.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/scopes.h"

namespace Lyx {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x5a0c3e91d7b2f468ull;

// The traits of a unit that a unit of `names` lacks by name.
class MissingTraitCollector final : public ItemProcessor<const View::Trait> {
 public:
  // Keeps a reference to `names`, so that unit has to outlive the collector.
  explicit MissingTraitCollector(const View::Unit& names) : names_(names) {}

  bool Process(const View::Trait& trait) override {
    // Only names are compared and `names_` does not change during the walk, so two old traits of
    // one name are either both collected or both passed over. Returning false keeps the walk going
    // to the last trait.
    if (!Util::HasTrait(names_, trait.GetName())) missing_.push_back(&trait);
    return false;
  }
  const std::vector<const View::Trait*>& Missing() const { return missing_; }

 private:
  const View::Unit& names_;
  // Borrowed from the unit walked: the pointers hold only while that unit keeps its traits.
  std::vector<const View::Trait*> missing_;
};

}  // namespace

namespace Serialization {
namespace Detail {

::Serialization::ContainerAwareSerializer* FindContainerAware(::Serialization::Serializer& serializer) {
  return static_cast<::Serialization::ContainerAwareSerializer*>(
      serializer.DynamicCast(Names::kContainerAwareSerializerType));
}

void CheckWritten(const std::unique_ptr<Construction::Unit>& unit) {
  // ReplaceProperty relies on this throw as well, since it dereferences the unit after the call.
  if (unit != nullptr) return;
  throw ModuleError(::Lyx::Detail::MakeObjectModelError(kErrorNullItem,
                                                        Common::LookupLocalizedText(Common::Texts::kLyxNullItem),
                                                        COMMON_ERROR_LOCATION_AT(kFileConstant, "SerializeToUnit", 60)));
}

}  // namespace Detail

void DeserializeFromUnit(const View::Unit& unit, std::string& text, const Construction::UnitFactory& factory) {
  std::unique_ptr<::Serialization::Deserializer> deserializer = CreateDeserializer(&unit, 0, factory);
  std::string read;
  // At depth 0 the deserializer takes the unit it was made with, whatever name the key carries.
  // The text is read into a local and swapped in afterwards, so a throw leaves `text` alone.
  deserializer->Read(::Serialization::Key(Names::kRoot, false), read);
  text.swap(read);
}

void DeserializeFromUnit(const View::Unit& unit, std::vector<Common::String>& list,
                         const Construction::UnitFactory& factory) {
  std::unique_ptr<::Serialization::Deserializer> deserializer = CreateDeserializer(&unit, 0, factory);
  ::Serialization::DeserializationScope root(*deserializer, ::Serialization::Key("Root", false));
  ::Serialization::DeserializationScope vector(*deserializer, ::Serialization::Key(Names::kVector, false));
  // Reached only with both scopes open: a throw while opening one leaves the list's old texts in
  // place.
  list.clear();
  const ::Serialization::Key item(::Serialization::kItemKeyName, true);
  // GetNextKey names an item while the cursor is short of the element count, and the Read moves
  // the cursor. With 2 elements the loop reads at 0 and 1; at 2 another key comes back and ends
  // it. A failing read leaves the texts before it in the list.
  while (deserializer->GetNextKey() == item) {
    Common::String text;
    deserializer->Read(item, text);
    list.push_back(std::move(text));
  }
}

}  // namespace Serialization

namespace Detail {

void ReplaceProperty(Construction::Unit& branch, const StaticName& name, std::unique_ptr<Construction::Unit> unit,
                     const Construction::UnitFactory& factory) {
  Serialization::Detail::CheckWritten(unit);
  // Looked up before anything is changed; a `branch` that is no composite throws here.
  if (const Construction::Property* old = Util::FindProperty(branch, name)) {
    const View::Unit& old_unit = old->GetValue();
    // A carried-over "IsEmpty" would make the deserializer's ReadUnit give null for the new unit,
    // whatever it holds. The second view is laid over the first, so both stay alive through the
    // walk.
    const View::ExcludeTraitUnit without_empty(old_unit, Serialization::Names::kIsEmptyTrait);
    const View::ExcludeTraitUnit without_mark(without_empty, Serialization::Names::kPtrMarkTrait);
    // Names are checked against the new unit as written, before any trait is carried over.
    MissingTraitCollector collector(*unit);
    without_mark.GetTraits().ForEach(collector);
    for (const View::Trait* trait : collector.Missing()) {
      // The old unit still belongs to `branch` and goes when its property is replaced below, so
      // the value is copied rather than referred to.
      Util::AddTrait(*unit, trait->GetName(), Util::Copy(trait->GetValue(), factory), factory);
    }
  }
  // The new property replaces the old one only once it is made, so a failure keeps the old.
  Util::AddProperty(branch, name, std::move(unit), factory);
}

}  // namespace Detail

void SetObjectProperty(const std::string& text, Construction::Unit& branch, const StaticName& name,
                       const Construction::UnitFactory& factory) {
  // Declared outside the block so that the serializer bound to it is destroyed before the unit is
  // moved on; nothing the serializer does to it, even on destruction, can come later.
  std::unique_ptr<Construction::Unit> unit;
  {
    std::unique_ptr<::Serialization::Serializer> serializer = Serialization::CreateSerializer(factory, unit);
    serializer->Write(::Serialization::Key(Serialization::Names::kRoot, false), text);
  }
  Detail::ReplaceProperty(branch, name, std::move(unit), factory);
}

void SetObjectProperty(const std::shared_ptr<const View::Unit>& unit, Construction::Unit& branch,
                       const StaticName& name, const Construction::UnitFactory& factory) {
  // The copy is made before ReplaceProperty runs, so `unit` may itself lie inside the property
  // being replaced, and later changes to `branch` do not reach the shared unit.
  Detail::ReplaceProperty(branch, name, unit ? Util::Copy(*unit, factory) : factory.CreateComposite(), factory);
}

}  // namespace Lyx
